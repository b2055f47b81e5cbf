// TQuillmarQt installs the sources the core's reports ask, and they answer
// from the GUI thread whichever thread asks.
#include <quillmar/DisplayInfo.h>
#include <quillmar/WindowInfo.h>
#include <quillmar/qt/QuillmarQt.h>
#include <quillmar/rtl/Colors.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace quillmar::qt {
namespace {

// The sources are installed only while a TQuillmarQt lives. After it goes out of scope they are
// null again, and system colour lookups return the defaults.
TEST(QuillmarQt, InstallsTheSourcesWhileItLivesAndWithdrawsThem) {
  {
    TQuillmarQt module;
    ASSERT_NE(DisplayInfoSource(), nullptr);
    const std::optional<TDisplayInfo> display = DisplayInfoSource()();
    ASSERT_TRUE(display);
    const QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(display->Monitors, QGuiApplication::screens().size());
    EXPECT_EQ(display->PrimaryScreen.Width, primary->geometry().width());
    EXPECT_EQ(display->BitsPerPixel, primary->depth());
    EXPECT_EQ(display->PixelsPerInch, qRound(primary->logicalDotsPerInchY()));
    // The virtual screen's width is its Right minus Left edge, compared with the desktop
    // rectangle's width.
    EXPECT_EQ(display->VirtualScreen.Right - display->VirtualScreen.Left, DesktopRect().width());
    EXPECT_NE(WindowInfoSource(), nullptr);
    EXPECT_NE(ScreenShotSource(), nullptr);
  }
  EXPECT_EQ(DisplayInfoSource(), nullptr);
  EXPECT_EQ(WindowInfoSource(), nullptr);
  EXPECT_EQ(ScreenShotSource(), nullptr);
  EXPECT_EQ(GetSysColor(15), DefaultSysColor(15));
}

// The main thread must keep handling events in qWaitFor instead of joining at once, because the
// answers come from the GUI thread.
TEST(QuillmarQt, AnotherThreadIsAnsweredFromTheGuiThread) {
  TQuillmarQt module;
  QWidget window;
  window.setWindowTitle("Asked from afar");
  window.setGeometry(10, 10, 80, 50);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Narrowed to 32 bits, the width the sources take as a handle.
  const auto wnd = static_cast<std::uint32_t>(window.winId());

  std::optional<TWindowInfo> info;
  std::string png;
  std::atomic<bool> done{false};
  std::thread asker([&] {
    info = WindowInfoSource()(wnd);
    png = ScreenShotSource()(wnd);
    done = true;
  });
  // Waits at most ten seconds, processing Qt events meanwhile, for the asker to finish.
  const bool answered = QTest::qWaitFor([&] { return done.load(); }, 10000);
  asker.join();
  ASSERT_TRUE(answered);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Caption, "Asked from afar");
  EXPECT_EQ(info->ClassName, "QWidget");
  // The screenshot source returns PNG bytes whose image has the window's frame size.
  EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(png), "PNG").size(),
            window.frameGeometry().size());
  EXPECT_FALSE(WindowInfoSource()(0));
  // An unknown handle gets an empty string instead of an image.
  EXPECT_TRUE(ScreenShotSource()(0x7FFFFFF0).empty());
}

}  // namespace
}  // namespace quillmar::qt
