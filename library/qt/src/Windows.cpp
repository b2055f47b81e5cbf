/*
 * Builds window reports for this process's widgets and, through the platform seam, for other
 * windows. WindowInfo(WId) tries the widget that owns the id first, then ForeignWindowInfo.
 * Captions and class names are cut to kMaxText characters.
 */
#include <quillmar/qt/Windows.h>

#include "Geometry.h"
#include "platform/ForeignWindows.h"

#include <QVariant>
#include <QWidget>

namespace quillmar::qt {
namespace {

// The report keeps at most this many characters of a caption or class name.
constexpr qsizetype kMaxText = 254;

std::string Clipped(const QString& Text) { return Text.left(kMaxText).toStdString(); }

QString CaptionOf(const QWidget& Widget) {
  if (!Widget.isWindow()) {
    // A child widget with a QString "text" property reports that text; other children fall back to
    // windowTitle.
    const QVariant text = Widget.property("text");
    if (text.metaType().id() == QMetaType::QString) return text.toString();
  }
  return Widget.windowTitle();
}

QRect ScreenRect(const QWidget& Widget) {
  if (Widget.isWindow()) return Widget.frameGeometry();
  // A child's rectangle is its top-left mapped to global coordinates, with its own size; a
  // window's includes its frame.
  return QRect(Widget.mapToGlobal(QPoint(0, 0)), Widget.size());
}

}  // namespace

TWindowInfo WindowInfo(const QWidget& Widget) {
  TWindowInfo info;
  info.Caption = Clipped(CaptionOf(Widget));
  info.Rect = detail::ToTRect(ScreenRect(Widget));
  info.ClassName = Clipped(QString::fromLatin1(Widget.metaObject()->className()));
  info.Style = WindowStyle(Widget);
  info.ExStyle = WindowExStyle(Widget);
  return info;
}

std::optional<TWindowInfo> WindowInfo(WId Wnd) {
  // Id 0 names no window.
  if (Wnd == 0) return std::nullopt;
  if (const QWidget* own = QWidget::find(Wnd)) return WindowInfo(*own);
  return detail::ForeignWindowInfo(Wnd, kMaxText);
}

WId DesktopWindow() { return detail::RootWindow(); }

}  // namespace quillmar::qt
