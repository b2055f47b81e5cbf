// QuillmarQt: what the screens show, for the screenshot sends.
//
// Screenshots come from QScreen::grabWindow of every screen that covers the
// area, put together in virtual-desktop coordinates; the desktop is the
// union of all screens. Parts of an area that no screen covers stay black.
// A window's area includes its frame, so a screenshot of a window partly
// off the screen still has the window's full size.
//
// A platform may refuse to grab: Wayland compositors do not let clients
// read the screen, and the offscreen platform grabs only from its own
// windows. A refused grab gives a null image, never a blank one; the sends
// then report the missing bitmap as an error.
//
// Call on the GUI thread.
#pragma once

#include <QImage>
#include <QRect>
#include <QWindow>

#include <optional>

class QWidget;

namespace quillmar::qt {

// The union of all screens' geometries.
QRect DesktopRect();

// The area of window Wnd on the desktop: an own window's frame, a foreign
// X11 window's area, the whole desktop for DesktopWindow(); nullopt when
// Wnd names no window.
std::optional<QRect> WindowRect(WId Wnd);

// The screens' content of Area; null when a screen refused.
QImage GrabScreenArea(const QRect& Area);

// Widget's window, frame included; null when refused.
QImage GrabWindow(const QWidget& Widget);
// The whole desktop; null when refused.
QImage GrabDesktop();

}  // namespace quillmar::qt
