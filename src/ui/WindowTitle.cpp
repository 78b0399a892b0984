#include "ui/WindowTitle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#ifdef RANKDESK_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace ui {
namespace {

#ifdef RANKDESK_HAVE_XCB
xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

void writeEmptyName(const QWidget* window) {
  xcb_connection_t* c = x11Connection();
  if (c == nullptr || !window->testAttribute(Qt::WA_WState_Created)) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
  for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"}) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, name), utf8, 8, 0, nullptr);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                      nullptr);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, 0,
                      nullptr);
  xcb_flush(c);
}
#endif

// Qt writes the names when it creates the native window, which happens just before the window
// is shown: the empty names go in at the show, before the window manager maps the window.
class EmptyTitle : public QObject {
 public:
  explicit EmptyTitle(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
#ifdef RANKDESK_HAVE_XCB
    if (watched == window_ && event->type() == QEvent::Show && window_->windowTitle().isEmpty()) {
      writeEmptyName(window_);
    }
#endif
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
};

}  // namespace

void setExactWindowTitle(QWidget* window, const QString& title) {
  window->setWindowTitle(title);
  // One watcher a window; it looks at the title in force when the window is shown.
  static const char* const kWatched = "rankdeskExactTitle";
  if (!window->property(kWatched).toBool()) {
    window->setProperty(kWatched, true);
    window->installEventFilter(new EmptyTitle(window));
  }
}

}  // namespace ui
