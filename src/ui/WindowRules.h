// WindowRules: what every window of the program shares.
//
// The one close refusal (the user's close box, Alt+F4 and the system menu's Close are answered
// with a stop box "Close not allowed" and the window stays), the controls' font, the program's
// icon "AV", the busy pointer, and the conversion between the program's Windows-1252 texts and
// Qt's QString, done only here at the widget boundary. Free functions without state of their
// own; the close filter is owned by the window it is installed on and lives as long as that
// window; a BusyCursor lives for the scope it guards.
#pragma once

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QString>
#include <string>

class QWidget;

namespace ui {

// The message the refusal shows, as the GUI layer's own text (never translated).
inline constexpr char kCloseNotAllowed[] = "Close not allowed";

// Makes the window refuse every close request that reaches it as a close event. The program's
// own release (QDialog::done) is not refused.
// REQUIRES: window != nullptr.
void refuseClose(QWidget* window);

// The controls' font: "MS Sans Serif" at 6 points as the windows describe it. That face is a
// bitmap face whose smallest size is 8 points, so on its own system a request for 6 points is
// drawn at 8: the font asks for 8. Where the face is missing the nearest installed sans face
// stands in (Microsoft Sans Serif, then Arial's look-alikes, then the desktop's sans).
inline constexpr int kDescribedPointSize = 6;
inline constexpr int kDrawnPointSize = 8;
QFont controlFont();

// Static text stands at the top left of its rectangle; a QLabel would centre it vertically.
inline constexpr Qt::Alignment kStaticTextAlignment = Qt::AlignLeft | Qt::AlignTop;

// Gives the widget and, through inheritance, its children the control font.
// REQUIRES: widget != nullptr.
void applyControlFont(QWidget* widget);

// Makes the control font the font of every text the program shows, including the windows of
// their own that inherit nothing (popup menus, message boxes, tooltips, cell editors, the
// input box). REQUIRES: a QApplication.
void applyProgramFont();

// The outer width a window needs for its title to show whole in the window manager's title
// bar beside the icon and the boxes: the title in the bold control font, three quarters wider
// (title fonts are larger), and room for the icon and three boxes.
// REQUIRES: window != nullptr.
int titleWidth(const QWidget* window);

// The program's icon "AV", 32 x 32 in 16 colours.
QIcon appIcon();

// Shows the busy pointer over every window of the program for as long as it lives, while a
// long command runs. REQUIRES: a QApplication.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Windows-1252 bytes to QString and back. Characters Windows-1252 cannot hold become '?'.
QString qs(const std::string& cp1252);
std::string cp(const QString& text);

}  // namespace ui
