// Windows of other processes through xcb: on Qt's own connection when Qt
// runs on X11, else on a connection of our own to $DISPLAY for the call.
#include "platform/ForeignWindows.h"

#include "Geometry.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace quillmar::qt::detail {
namespace {

// xcb replies are malloc'd, so they are released with free.
struct FreeReply {
  void operator()(void* p) const noexcept { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
  void operator()(xcb_connection_t* c) const noexcept { xcb_disconnect(c); }
};

// Qt's connection, or one of our own that lives as long as this object.
class TConnection {
 public:
  // Borrows Qt's connection when the application runs on X11; it is not owned and is never
  // disconnected here. Otherwise it opens one through $DISPLAY. If that connection has an error,
  // FConnection stays null while FOwn still disconnects it on destruction.
  TConnection() {
#if QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
      FConnection = x11->connection();
#endif
    if (FConnection == nullptr) {
      FOwn.reset(xcb_connect(nullptr, nullptr));
      if (FOwn && !xcb_connection_has_error(FOwn.get())) FConnection = FOwn.get();
    }
  }
  xcb_connection_t* get() const noexcept { return FConnection; }
  xcb_window_t Root() const {
    // The root of the first screen; callers check for a null connection before calling.
    return xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
  }

 private:
  std::unique_ptr<xcb_connection_t, Disconnect> FOwn;
  xcb_connection_t* FConnection = nullptr;
};

xcb_atom_t Atom(xcb_connection_t* c, std::string_view name) {
  // Passing only_if_exists makes an atom the server does not know come back as NONE instead of
  // being created.
  const Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property's raw value; empty when the window does not have it.
std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom) {
  if (atom == XCB_ATOM_NONE) return {};
  const Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
  if (!r) return {};
  const auto* data = static_cast<const char*>(xcb_get_property_value(r.get()));
  return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
}

bool HasAtom(const std::string& list, xcb_atom_t atom) {
  // Steps through the list one atom at a time; a trailing partial atom is ignored. NONE never
  // matches.
  for (std::size_t i = 0; i + sizeof(xcb_atom_t) <= list.size(); i += sizeof(xcb_atom_t)) {
    xcb_atom_t a;
    std::memcpy(&a, list.data() + i, sizeof a);
    if (a == atom && atom != XCB_ATOM_NONE) return true;
  }
  return false;
}

std::string Caption(xcb_connection_t* c, xcb_window_t w) {
  std::string name = Property(c, w, Atom(c, "_NET_WM_NAME"));
  // Falls back to WM_NAME when _NET_WM_NAME is absent or empty.
  return name.empty() ? Property(c, w, XCB_ATOM_WM_NAME) : name;
}

// WM_CLASS holds "instance\0class\0"; the report names the class.
std::string ClassName(xcb_connection_t* c, xcb_window_t w) {
  const std::string value = Property(c, w, XCB_ATOM_WM_CLASS);
  // "xterm\0XTerm\0" gives "XTerm". A value with no NUL is returned whole.
  const std::size_t end = value.find('\0');
  if (end == std::string::npos) return value;
  const std::string rest = value.substr(end + 1);
  return rest.substr(0, rest.find('\0'));
}

QRect Extents(xcb_connection_t* c, xcb_window_t w, xcb_window_t root, const xcb_get_geometry_reply_t& g) {
  const Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
  // Translates the window's origin to root coordinates; if that fails, the geometry's own x and y
  // are used, which are relative to the parent.
  QRect rect(t ? t->dst_x : g.x, t ? t->dst_y : g.y, g.width, g.height);
  const std::string frame = Property(c, w, Atom(c, "_NET_FRAME_EXTENTS"));
  if (frame.size() >= 4 * sizeof(std::uint32_t)) {
    std::uint32_t e[4];  // left, right, top, bottom
    std::memcpy(e, frame.data(), sizeof e);
    // Grows the rectangle by the frame. With left 2, right 2, top 30 and bottom 2, a 100x100
    // window at (10,40) becomes 104x132 at (8,10).
    rect.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
  }
  return rect;
}

xcb_window_t Parent(xcb_connection_t* c, xcb_window_t w) {
  const Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
  return r ? r->parent : xcb_window_t(XCB_WINDOW_NONE);
}

void AddStyles(xcb_connection_t* c, xcb_window_t w, xcb_window_t root,
               const xcb_get_window_attributes_reply_t& a, TWindowInfo& info) {
  if (a.map_state == XCB_MAP_STATE_VIEWABLE) info.Style |= WS_VISIBLE;
  if (a.override_redirect) info.Style |= WS_POPUP;
  // A window counts as a child when its parent is not the root and it has no WM_STATE property.
  if (Parent(c, w) != root && Property(c, w, Atom(c, "WM_STATE")).empty()) info.Style |= WS_CHILD;
  const std::string state = Property(c, w, Atom(c, "_NET_WM_STATE"));
  if (HasAtom(state, Atom(c, "_NET_WM_STATE_HIDDEN"))) info.Style |= WS_MINIMIZE;
  // Maximised needs both directions, or full screen.
  if ((HasAtom(state, Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT")) &&
       HasAtom(state, Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"))) ||
      HasAtom(state, Atom(c, "_NET_WM_STATE_FULLSCREEN")))
    info.Style |= WS_MAXIMIZE;
  if (HasAtom(state, Atom(c, "_NET_WM_STATE_ABOVE"))) info.ExStyle |= WS_EX_TOPMOST;
}

}  // namespace

std::optional<TWindowInfo> ForeignWindowInfo(WId Wnd, qsizetype MaxText) {
  // A connection is made per call; one opened here closes when the function returns.
  const TConnection conn;
  xcb_connection_t* c = conn.get();
  // An id beyond 32 bits names no X11 window.
  if (c == nullptr || Wnd > 0xFFFFFFFFu) return std::nullopt;
  const auto w = static_cast<xcb_window_t>(Wnd);
  const Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
  // An id that names no window fails both requests, and a null reply gives nullopt.
  if (!attributes || !geometry) return std::nullopt;
  // The root comes from the geometry reply, so coordinates are translated and the parent compared
  // against the same root.
  const xcb_window_t root = geometry->root;
  TWindowInfo info;
  // Cut after conversion to QString, so MaxText counts QChar units, not bytes.
  info.Caption = QString::fromStdString(Caption(c, w)).left(MaxText).toStdString();
  info.ClassName = QString::fromStdString(ClassName(c, w)).left(MaxText).toStdString();
  info.Rect = ToTRect(Extents(c, w, root, *geometry));
  AddStyles(c, w, root, *attributes, info);
  return info;
}

WId RootWindow() {
  const TConnection conn;
  // Returns 0 when no display is reachable.
  return conn.get() != nullptr ? conn.Root() : 0;
}

}  // namespace quillmar::qt::detail
