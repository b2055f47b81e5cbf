// QMViewer on a real X server (run under xvfb-run): a screenshot of the
// window showing one message of each kind, with the pixels of the picture
// and the colour swatch checked where the screen shows them. With
// QMVIEWER_SCREENSHOT set, the screenshot is also saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include "DetailsPane.h"
#include "MainWindow.h"
#include "ViewerMessages.h"

namespace quillmar::viewer {
namespace {

QImage Screenshot(QWidget& Window) {
  QApplication::processEvents();
  QTest::qWait(200);  // let the server paint
  return Window.screen()->grabWindow(0).toImage();
}

QColor PixelAt(const QImage& Shot, QWidget& W, QPoint At) {
  const QPoint p = W.mapToGlobal(At) * Shot.devicePixelRatio();
  return Shot.pixelColor(p);
}

int RowOf(TMainWindow& W, std::string_view Text) {
  for (int r = 0; r < W.Model().rowCount(); ++r) {
    if (W.Model().Store().At(W.Model().StoreIndex(r)).Text() == Text) return r;
  }
  return -1;
}

TEST(ViewerScreenshotTest, TheScreenShowsThePictureAndTheSwatch) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run";
  TMainWindow w;
  w.Deliver(test::OneOfEachKind());
  w.move(0, 0);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  w.SelectRow(RowOf(w, "Fill: clRed = RGB( 255, 0, 0 )"));
  QImage shot = Screenshot(w);
  QLabel& swatch = *w.Details().Swatch();
  EXPECT_EQ(PixelAt(shot, swatch, swatch.rect().center()), QColor(255, 0, 0));

  w.SelectRow(RowOf(w, "Picture"));
  w.Details().SetZoom(4);  // 128 x 128 on screen
  shot = Screenshot(w);
  QLabel& picture = *w.Details().Picture();
  EXPECT_EQ(PixelAt(shot, picture, {20, 20}), QColor(255, 0, 0));
  EXPECT_EQ(PixelAt(shot, picture, {20, 100}), QColor(0, 0, 255));
  // Around the picture is the window, not the picture's colours.
  EXPECT_NE(PixelAt(shot, picture, {200, 20}), QColor(255, 0, 0));

  if (const QString path = qEnvironmentVariable("QMVIEWER_SCREENSHOT"); !path.isEmpty()) {
    EXPECT_TRUE(shot.copy(w.frameGeometry()).save(path));
  }
}

}  // namespace
}  // namespace quillmar::viewer
