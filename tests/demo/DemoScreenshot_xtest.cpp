// The window on a real X server: it opens at its size with the Welcome page
// and its description drawn. With QUILLMAR_DEMO_SCREENSHOTS set to a
// folder, every page is also saved there as <page>.png (how the pictures in
// demo/docs are made).
#include "MainForm.h"
#include "PageControl.h"

#include <quillmar/qt/ScreenShots.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quillmar::demo {
namespace {

// Pixels of Image inside Area whose colour is within Tolerance of Color.
int Count(const QImage& Image, const QRect& Area, const QColor& Color, int Tolerance) {
  int n = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      if (std::abs(c.red() - Color.red()) <= Tolerance &&
          std::abs(c.green() - Color.green()) <= Tolerance &&
          std::abs(c.blue() - Color.blue()) <= Tolerance)
        ++n;
    }
  return n;
}

class DemoScreenshot : public ::testing::Test {
 protected:
  // Before the window is made: it reads its files when it is created.
  static void SetUpTestSuite() {
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(QUILLMAR_DEMO_DATA_DIR)));
    QApplication::setWindowIcon(QIcon(QStringLiteral("MsgGen.png")));
  }
  DemoScreenshot() {
    FWindow.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    QTest::qWait(200);
  }
  QImage Grab() {
    QApplication::processEvents();
    QTest::qWait(100);
    return FWindow.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  TfrmMain FWindow;
};

TEST_F(DemoScreenshot, WelcomePageIsDrawnWithItsDescription) {
  const QImage screen = qt::GrabWindow(FWindow);
  ASSERT_FALSE(screen.isNull());
  EXPECT_GE(screen.width(), 708);
  EXPECT_GE(screen.height(), 342);

  const QImage image = Grab();
  ASSERT_EQ(image.size(), QSize(708, 342));
  auto* description = FWindow.findChild<QTextEdit*>(QStringLiteral("rtfWelcome"));
  const QRect view(description->viewport()->mapTo(&FWindow, QPoint(0, 0)),
                   description->viewport()->size());
  // The first line is bold dark blue; the rest black text on white.
  const QRect firstLine(view.left(), view.top(), view.width(), 22);
  EXPECT_GT(Count(image, firstLine, QColor(0, 64, 160), 60), 40);
  EXPECT_GT(Count(image, view, Qt::black, 80), 400);
  EXPECT_GT(Count(image, view, Qt::white, 10), view.width() * view.height() / 2);
  // The tabs show their images: coloured cells in the tab row.
  const QRect tabs = FWindow.Pages().tabBar()->geometry().translated(
      FWindow.Pages().mapTo(&FWindow, QPoint(0, 0)));
  int coloured = 0;
  for (int y = tabs.top(); y <= tabs.bottom(); ++y)
    for (int x = tabs.left(); x <= tabs.right(); ++x)
      coloured += image.pixelColor(x, y).saturation() > 100;
  EXPECT_GT(coloured, 11 * 40);
}

TEST_F(DemoScreenshot, PagesAreSavedWhenAsked) {
  const QString folder = qEnvironmentVariable("QUILLMAR_DEMO_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUILLMAR_DEMO_SCREENSHOTS is not set";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (int i = 0; i < FWindow.Pages().count(); ++i) {
    FWindow.Pages().setCurrentIndex(i);
    const QString name = FWindow.Pages().widget(i)->objectName();
    EXPECT_TRUE(Grab().save(QDir(folder).filePath(name + ".png"))) << name.toStdString();
  }
}

}  // namespace
}  // namespace quillmar::demo
