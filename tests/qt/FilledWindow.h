// Shows a window filled with one colour at a known place, for tests that
// look at what the screen shows.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QTest>
#include <QWidget>

namespace quillmar::test {

// False when the window was not exposed in time.
inline bool ShowFilledWindow(QWidget& Window, const QColor& Fill, const QRect& Geometry) {
  Window.setAutoFillBackground(true);
  QPalette palette = Window.palette();
  palette.setColor(QPalette::Window, Fill);
  Window.setPalette(palette);
  Window.setGeometry(Geometry);
  Window.show();
  return QTest::qWaitForWindowExposed(&Window);
}

}  // namespace quillmar::test
