#include "ui/OuterGeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "xbase/base/Os.h"

namespace ui {
namespace {

// The frame around the window's client area: the one the system draws, where it draws it
// (Windows: its window rectangle, which holds the resize borders that Qt leaves out of its
// frame margins where Windows 10 draws them invisibly), else the one the window manager told
// Qt.
QMargins frameOf(const QWindow* handle) {
  xbase::os::WindowFrame frame;
  if (xbase::os::windowFrame(static_cast<std::uintptr_t>(handle->winId()), frame)) {
    return QMargins(frame.left, frame.top, frame.right, frame.bottom);
  }
  return handle->frameMargins();
}

class OuterPlacement : public QObject {
 public:
  OuterPlacement(QWidget* window, QSize outer, std::optional<QPoint> topLeft, Sizing sizing)
      : QObject(window), window_(window), outer_(outer), topLeft_(topLeft), sizing_(sizing) {}

  // Sizes the window for the outer size before it is first shown, as if it had no frame.
  void applyWithoutFrame() { apply(QMargins()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && !shown_) {
      shown_ = true;
      if (QWindow* handle = window_->windowHandle()) {
        handle_ = handle;
        handle->installEventFilter(this);
        // A frame known already (a window shown before on the same desktop) is used now.
        const QMargins frame = frameOf(handle);
        if (frame != used_) apply(frame);
      }
    } else if (handle_ && watched == handle_ && event->type() == QEvent::Expose &&
               handle_->isExposed()) {
      handle_->removeEventFilter(this);
      const QMargins frame = frameOf(handle_);
      if (frame != used_) apply(frame);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void apply(const QMargins& frame) {
    used_ = frame;
    const QSize client = outer_ - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (sizing_ == Sizing::Fixed) window_->setFixedSize(client);
    const QPoint outerTopLeft = topLeft_ ? *topLeft_ : centred();
    if (frame.isNull()) {
      // Without a frame (yet) the window stands where its outer frame would.
      window_->resize(client);
      window_->move(outerTopLeft);
    } else {
      // The client area's own rectangle: QWidget::move would take the frame's offset from a
      // cache that may not have caught up with the window manager yet.
      window_->setGeometry(QRect(outerTopLeft + QPoint(frame.left(), frame.top()), client));
    }
  }

  QPoint centred() const {
    const QScreen* screen =
        window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return QPoint(0, 0);
    const QRect area = screen->availableGeometry();
    return QPoint(area.x() + (area.width() - outer_.width()) / 2,
                  area.y() + (area.height() - outer_.height()) / 2);
  }

  QWidget* window_;
  QPointer<QWindow> handle_;
  QSize outer_;
  std::optional<QPoint> topLeft_;
  Sizing sizing_;
  QMargins used_;
  bool shown_ = false;
};

}  // namespace

void placeByOuterGeometry(QWidget* window, QSize outer, std::optional<QPoint> outerTopLeft,
                          Sizing sizing) {
  auto* placement = new OuterPlacement(window, outer, outerTopLeft, sizing);
  placement->applyWithoutFrame();
  window->installEventFilter(placement);
}

}  // namespace ui
