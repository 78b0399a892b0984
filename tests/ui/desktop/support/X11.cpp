/*
 * Asks the X server directly by sending an xcb request and at once blocking on its reply, so an
 * answer is the state at that moment and a caller waiting for the window manager has to ask again.
 * Properties are read in two steps, the name turned into an atom and the atom into a value, and
 * the public functions then decode the raw bytes. Frames are found by climbing the window tree
 * instead. A request that fails gives a null reply, which becomes false or an empty result.
 */
#include "ui/desktop/support/X11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace desktoptest {
namespace {

// xcb allocates replies with malloc, so they must go back through free, not delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Null when the application does not run on X11. Qt owns the connection, so it must not be closed
// here.
xcb_connection_t* connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root; }

xcb_atom_t atom(const char* name) {
  xcb_connection_t* c = connection();
  // The 0 lets the server create an atom for a name it does not know yet; a property lookup with
  // it then finds nothing.
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QString atomName(xcb_atom_t a) {
  xcb_connection_t* c = connection();
  Reply<xcb_get_atom_name_reply_t> reply(
      xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
  if (!reply) return {};
  // The name in the reply has no terminating zero, so its length must be passed along.
  return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                             xcb_get_atom_name_name_length(reply.get()));
}

// Reads at most 4096 units of four bytes, that is 16384 bytes. A property the window lacks still
// gives a reply, with type NONE and format 0, so callers check more than the pointer.
Reply<xcb_get_property_reply_t> property(xcb_window_t window, const char* name) {
  xcb_connection_t* c = connection();
  return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
}

xcb_window_t id(const QWidget* window) { return static_cast<xcb_window_t>(window->winId()); }

}  // namespace

bool windowManagerRunning() {
  Reply<xcb_get_property_reply_t> reply = property(root(), "_NET_SUPPORTING_WM_CHECK");
  return reply && reply->type != XCB_ATOM_NONE && xcb_get_property_value_length(reply.get()) > 0;
}

bool framed(const QWidget* window) {
  xcb_connection_t* c = connection();
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, id(window)), nullptr));
  // A top-level window starts as a child of the root; a window manager that frames it makes it the
  // child of another window.
  return tree && tree->parent != tree->root;
}

QRect outerGeometry(const QWidget* window) {
  xcb_connection_t* c = connection();
  // The frame is the window's ancestor that is a child of the root window.
  xcb_window_t w = id(window);
  for (;;) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    // With client, frame and root, the first pass climbs to the frame and the second stops there.
    // Without a frame the first pass stops at the window itself.
    if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
    w = tree->parent;
  }
  Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
  Reply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root(), 0, 0), nullptr));
  if (!g || !at) return {};
  const int border = g->border_width;
  // X reports size and origin without the border. A window of 300x200 with border 1 and origin
  // (11, 21) gives 302x202 at (10, 20).
  return QRect(at->dst_x - border, at->dst_y - border, g->width + 2 * border,
               g->height + 2 * border);
}

std::optional<QString> textProperty(const QWidget* window, const char* name) {
  Reply<xcb_get_property_reply_t> reply = property(id(window), name);
  // A property that is present but empty passes this check and gives an empty string, so callers
  // can tell it from a missing one.
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

QStringList atomListProperty(const QWidget* window, const char* name) {
  QStringList out;
  Reply<xcb_get_property_reply_t> reply = property(id(window), name);
  if (!reply || reply->format != 32) return out;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 12 bytes hold 3 atoms.
  const int n = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < n; ++i) out << atomName(atoms[i]);
  return out;
}

std::vector<unsigned> motifHints(const QWidget* window) {
  std::vector<unsigned> out;
  Reply<xcb_get_property_reply_t> reply = property(id(window), "_MOTIF_WM_HINTS");
  if (!reply || reply->format != 32) return out;
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  const int n = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < n && i < 3; ++i) out.push_back(values[i]);
  return out;
}

}  // namespace desktoptest
