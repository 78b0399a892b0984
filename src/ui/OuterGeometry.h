// OuterGeometry: windows sized and placed by their outer frame.
//
// The program's windows are described by their outer size, title bar and borders included,
// and by where that outer frame stands: at a point of the screen or centred on it. Qt sizes a
// window's client area, and a window manager adds its frame only once it manages the window,
// after the window has been asked to show. So the window is sized and placed at its first
// show as if it had no frame, and once more at its first expose, when the frame is known; a
// window without a frame (no window manager, offscreen) keeps the first placement. Later
// shows and the user's own moves and resizes are left alone. The watcher is owned by the
// window it places.
#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

namespace ui {

enum class Sizing { Fixed, Resizable };

// outerTopLeft: the frame's top-left corner on the screen; nullopt centres the frame on the
// screen's available area. A Fixed window cannot be resized by the user.
// REQUIRES: window != nullptr, a top-level widget not yet shown.
void placeByOuterGeometry(QWidget* window, QSize outer, std::optional<QPoint> outerTopLeft,
                          Sizing sizing);

}  // namespace ui
