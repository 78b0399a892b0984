// InputBox: the GUI layer's input box, a prompt over one text box with "Aceptar"/"Cancelar".
//
// A modal QDialog named "InputBox" whose text box is "txtInput"; Enter accepts, Escape
// cancels. Like every window of the program it refuses the user's close box. Created on the
// stack for one question and destroyed after it.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace ui {

class InputBox : public QDialog {
 public:
  InputBox(const std::string& prompt, const std::string& title, const std::string& initial,
           QWidget* parent);

  std::string text() const;  // Windows-1252

 private:
  QLineEdit* edit_;
};

}  // namespace ui
