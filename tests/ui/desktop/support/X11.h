// X11: what the X server and the window manager hold about the program's windows, read
// straight from the server (not through Qt), for the tests on a real desktop.
//
// Free functions over the application's own X connection. Every call is a round trip to the
// server; none changes anything. REQUIRES: a QApplication on the xcb platform.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

namespace desktoptest {

// Whether a window manager has announced itself on the root window.
bool windowManagerRunning();

// Whether the window manager has put the window into a frame of its own.
bool framed(const QWidget* window);

// The outer rectangle of the window on the screen: the window manager's frame around it, or
// the window itself when it has no frame.
QRect outerGeometry(const QWidget* window);

// A text property of the window (_NET_WM_NAME, _NET_WM_VISIBLE_NAME, ...); nullopt when the
// window does not carry it.
std::optional<QString> textProperty(const QWidget* window, const char* property);

// The names of the atoms in an atom-list property (_NET_WM_ALLOWED_ACTIONS, ...).
QStringList atomListProperty(const QWidget* window, const char* property);

// The Motif hints the window asks for: flags, functions, decorations; empty without them.
std::vector<unsigned> motifHints(const QWidget* window);

}  // namespace desktoptest
