// MessageBox: the program's message boxes, on QMessageBox.
//
// Every box is application modal over its owner, keeps its title exactly as given (an empty
// title stays empty on the desktop too), and captions its Yes and No buttons in the interface
// language through the catalogue ("Sí" / "No"), since Qt's own captions follow the system's
// language instead. The text is shown as plain text, never as markup. The box lives for the
// call.
#pragma once

#include <QMessageBox>
#include <QString>

namespace ui {

// Shows the box and returns the standard button pressed. REQUIRES: a QApplication.
QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& text, const QString& title,
                                           QMessageBox::StandardButtons buttons);

}  // namespace ui
