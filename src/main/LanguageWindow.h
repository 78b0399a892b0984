// LanguageWindow: `FrmIdioma`, the small window where the user picks Spanish or Basque.
//
// It is the program's main window: the first shown and the owner of every later window. Its
// texts are its own (never looked up in the catalogue) except the title, which the caller
// passes already looked up. The Ok button hands the selected option (1 "Castellano",
// 2 "Euskera") to the callback, which runs the rest of the program. Closing by the user is
// refused; the Program releases it. Owned by the Program that builds it.
#pragma once

#include <QButtonGroup>
#include <QWidget>
#include <functional>

namespace app::startup {

class LanguageWindow : public QWidget {
 public:
  // Outer size; the window is centred on the screen.
  static constexpr int kWidth = 250;
  static constexpr int kHeight = 200;

  // title: Windows-1252 bytes.
  LanguageWindow(const std::string& title, std::function<void(int)> onOk);

  // The value of rdgIdioma: the number of the selected option, 1 or 2.
  int value() const;

 private:
  QButtonGroup options_;
};

}  // namespace app::startup
