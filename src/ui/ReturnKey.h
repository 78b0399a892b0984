// ReturnKey: Return and keypad Enter press the focused push button, in every window.
//
// Qt presses a focused button only with Space, and Return only reaches a dialog's default
// button; the users' platform presses the focused button with Return too. One filter on the
// application does it for every window, message boxes and file dialogs included; where no
// push button has the focus, Return goes on as before (a dialog's default button, the grid's
// editing walk). The filter lives as long as the application.
#pragma once

namespace ui {

// Installs the filter once; later calls do nothing. REQUIRES: a QApplication.
void pressFocusedButtonsWithReturn();

}  // namespace ui
