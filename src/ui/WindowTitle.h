// WindowTitle: a window's title exactly as the program gives it, on the desktop as well.
//
// Qt puts the program's name in the title bar of a window whose title is empty; the
// program's empty titles (message boxes, the list windows without a settings file) must stay
// empty. On an X11 desktop the window's name properties are written empty before the window
// is mapped; elsewhere the title is left to Qt. Stateless apart from a small event filter
// owned by the window it watches.
#pragma once

#include <QString>

class QWidget;

namespace ui {

// REQUIRES: window != nullptr, a top-level widget, not yet shown.
void setExactWindowTitle(QWidget* window, const QString& title);

}  // namespace ui
