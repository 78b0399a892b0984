// QtDialogs: the program's message boxes and input box, on Qt widgets.
//
// Implements app::Dialogs with QMessageBox (information icon, stop = critical icon, Yes/No
// question) and InputBox. Every box is application modal and parented to the given window, or,
// when none was given, to the window active at the moment it opens. Holds no state beyond that
// pointer; the owner keeps it for as long as it hands it out.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/core/Ports.h"

namespace ui {

class QtDialogs : public app::Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

  void information(const std::string& text, const std::string& title) override;
  void stop(const std::string& text, const std::string& title) override;
  bool question(const std::string& text, const std::string& title) override;
  bool questionAbout(const std::string& before, const std::string& tableText,
                     const std::array<char32_t, 256>* characters, const std::string& after,
                     const std::string& title) override;
  std::string input(const std::string& prompt, const std::string& title,
                    const std::string& initial) override;

 private:
  QWidget* owner() const;

  QPointer<QWidget> parent_;
};

}  // namespace ui
