/*
 * Finds screen rectangles and captures areas of the screens into images. DesktopRect unites all
 * screen geometries. WindowRect turns a window id into that rectangle or the window's own.
 * GrabScreenArea paints the overlapping part of each screen into one image, and GrabWindow and
 * GrabDesktop only supply its rectangle.
 */
#include <quillmar/qt/ScreenShots.h>

#include <quillmar/qt/Windows.h>

#include "Geometry.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace quillmar::qt {

QRect DesktopRect() {
  QRect all;
  // Uniting with an empty rectangle leaves the other unchanged; with no screens the result is
  // empty.
  for (const QScreen* screen : QGuiApplication::screens()) all |= screen->geometry();
  return all;
}

std::optional<QRect> WindowRect(WId Wnd) {
  // Wnd is checked against 0 because DesktopWindow returns 0 when there is no root window.
  if (Wnd != 0 && Wnd == DesktopWindow()) return DesktopRect();
  if (const std::optional<TWindowInfo> info = WindowInfo(Wnd)) return detail::ToQRect(info->Rect);
  return std::nullopt;
}

QImage GrabScreenArea(const QRect& Area) {
  if (Area.isEmpty()) return {};
  QImage image(Area.size(), QImage::Format_RGB32);
  // Parts of the area that lie on no screen stay black.
  image.fill(Qt::black);
  QPainter painter(&image);
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect geometry = screen->geometry();
    const QRect part = Area & geometry;
    if (part.isEmpty()) continue;
    const QPixmap grabbed = screen->grabWindow(0, part.x() - geometry.x(), part.y() - geometry.y(),
                                               part.width(), part.height());
    // One failed grab discards the whole image rather than returning a partial one.
    if (grabbed.isNull()) return {};
    // Scaled back to logical pixels on a high-density screen.
    painter.drawPixmap(QRect(part.topLeft() - Area.topLeft(), part.size()), grabbed);
  }
  return image;
}

QImage GrabWindow(const QWidget& Widget) {
  return GrabScreenArea(Widget.window()->frameGeometry());
}

QImage GrabDesktop() { return GrabScreenArea(DesktopRect()); }

}  // namespace quillmar::qt
