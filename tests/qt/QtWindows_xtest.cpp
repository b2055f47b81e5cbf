// Windows and screenshots on a real X server (run under xvfb-run): own
// windows by their widgets, foreign windows through xcb, and what the
// screen shows.
#include "qt/FilledWindow.h"
#include "support/SendFixture.h"

#include <quillmar/qt/Images.h>
#include <quillmar/qt/QuillmarQt.h>
#include <quillmar/qt/ScreenShots.h>
#include <quillmar/qt/Windows.h>

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace quillmar::qt {
namespace {

// TRect holds edges, and QRect takes origin and size. For example, Left 70 and Right 370 give
// width 300.
QRect AsQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }

// A plain X11 window of another connection, as another program's would be.
class ForeignWindow {
 public:
  // Opens its own xcb connection, apart from Qt's, so the window belongs to a different X client,
  // as another program's would.
  ForeignWindow() : FConnection(xcb_connect(nullptr, nullptr)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(Conn())).data;
    FWindow = xcb_generate_id(Conn());
    // The window is placed at (70, 80) with size 300×200 and no border; later tests expect exactly
    // these numbers.
    xcb_create_window(Conn(), XCB_COPY_FROM_PARENT, FWindow, screen->root, 70, 80, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    SetText(XCB_ATOM_WM_NAME, "Foreign window");
    // WM_CLASS holds two NUL-terminated strings, instance then class, in 12 bytes with both NULs.
    // WindowInfo reports the class part, "XTerm".
    SetText(XCB_ATOM_WM_CLASS, std::string("xterm\0XTerm\0", 12));
    xcb_map_window(Conn(), FWindow);
    // GetInputFocus waits for a reply, so the server has handled the create, property and map
    // requests before the test queries the window.
    free(xcb_get_input_focus_reply(Conn(), xcb_get_input_focus(Conn()), nullptr));  // a round trip
  }
  // Disconnecting ends this client, so the server destroys its window.
  ~ForeignWindow() { xcb_disconnect(FConnection); }
  WId Id() const { return FWindow; }

 private:
  xcb_connection_t* Conn() const { return FConnection; }
  void SetText(xcb_atom_t Atom, const std::string& Text) {
    xcb_change_property(Conn(), XCB_PROP_MODE_REPLACE, FWindow, Atom, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(Text.size()), Text.data());
  }
  xcb_connection_t* FConnection;
  xcb_window_t FWindow = 0;
};

// A red window at a known place, shown and painted.
class RedWindow : public ::testing::Test {
 protected:
  // Shows the window filled with one red colour at (100, 120), size 240×160. The pixel checks
  // below depend on that place and colour.
  void SetUp() override {
    FWindow.setWindowTitle("Quillmar test window");
    FButton = new QPushButton("Press me", &FWindow);
    FButton->setGeometry(10, 10, 100, 30);
    ASSERT_TRUE(test::ShowFilledWindow(FWindow, QColor(220, 20, 60), QRect(100, 120, 240, 160)));
    // A fixed wait for the server to finish drawing; without it the screenshots could catch an
    // unpainted window.
    QTest::qWait(200);  // let the server draw it
  }
  QWidget FWindow;
  QPushButton* FButton = nullptr;
};

TEST_F(RedWindow, OwnWindowsAreDescribedByTheirWidgets) {
  // Only the xcb platform is covered; stops at once on any other.
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const std::optional<TWindowInfo> info = WindowInfo(FWindow.winId());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Caption, "Quillmar test window");
  EXPECT_EQ(info->ClassName, "QWidget");
  EXPECT_EQ(AsQRect(info->Rect), FWindow.frameGeometry());
  // An ordinary top-level widget reads as visible with caption, system menu and sizing frame, and
  // not as a child.
  EXPECT_EQ(info->Style & (WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CHILD),
            WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);

  const std::optional<TWindowInfo> button = WindowInfo(FButton->winId());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->Caption, "Press me");
  EXPECT_EQ(button->ClassName, "QPushButton");
  // The button's rectangle is in screen coordinates: its mapped origin with its 100×30 size.
  EXPECT_EQ(AsQRect(button->Rect), QRect(FButton->mapToGlobal(QPoint(0, 0)), QSize(100, 30)));
  EXPECT_EQ(button->Style & (WS_CHILD | WS_TABSTOP | WS_CAPTION), WS_CHILD | WS_TABSTOP);

  QDialog dialog(&FWindow, Qt::Dialog | Qt::WindowStaysOnTopHint);
  dialog.setFixedSize(50, 50);
  // The window style is derived from window flags without showing the dialog. Dialog gives a modal
  // frame, stays-on-top gives topmost, and a fixed size drops the sizing frame.
  EXPECT_EQ(WindowExStyle(dialog) & (WS_EX_DLGMODALFRAME | WS_EX_TOPMOST),
            WS_EX_DLGMODALFRAME | WS_EX_TOPMOST);
  EXPECT_FALSE(WindowStyle(dialog) & WS_THICKFRAME);
  QWidget popup(nullptr, Qt::Popup);
  EXPECT_TRUE(WindowStyle(popup) & WS_POPUP);
}

TEST(X11Windows, ForeignWindowsAreReadThroughXcb) {
  const ForeignWindow foreign;
  const std::optional<TWindowInfo> info = WindowInfo(foreign.Id());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Caption, "Foreign window");
  EXPECT_EQ(info->ClassName, "XTerm");
  // These are the geometry values the ForeignWindow created; xcb reports them without a frame.
  EXPECT_EQ(AsQRect(info->Rect), QRect(70, 80, 300, 200));
  EXPECT_EQ(info->Style & (WS_VISIBLE | WS_CHILD | WS_POPUP), WS_VISIBLE);
  EXPECT_EQ(WindowRect(foreign.Id()), QRect(70, 80, 300, 200));
}

// Refused handles: zero, a number no window has, and a value wider than 32 bits.
TEST(X11Windows, HandlesThatNameNoWindowAreRefused) {
  EXPECT_FALSE(WindowInfo(0));
  EXPECT_FALSE(WindowInfo(0x7FFFFFF0));
  EXPECT_FALSE(WindowInfo(WId(1) << 40));
  EXPECT_FALSE(WindowRect(0x7FFFFFF0));
}

TEST(X11Windows, TheDesktopIsTheRootWindowOverEveryScreen) {
  const WId root = DesktopWindow();
  ASSERT_NE(root, 0u);
  EXPECT_EQ(WindowRect(root), DesktopRect());
  // This holds only while the root window covers just the primary screen, as on a single-screen
  // Xvfb.
  EXPECT_EQ(DesktopRect(), QGuiApplication::primaryScreen()->geometry());
}

TEST_F(RedWindow, ScreenshotsShowWhatTheScreenShows) {
  const QImage shot = GrabWindow(FWindow);
  ASSERT_EQ(shot.size(), QSize(240, 160));
  // (200, 140) is inside the window and away from the button at (10, 10) to (110, 40), so it must
  // be the fill colour.
  EXPECT_EQ(shot.pixel(200, 140), qRgb(220, 20, 60));

  const QImage desktop = GrabDesktop();
  ASSERT_EQ(desktop.size(), DesktopRect().size());
  // The window's origin (100, 120) plus (200, 140) gives (300, 260) on the desktop, the same pixel
  // seen there.
  EXPECT_EQ(desktop.pixel(300, 260), qRgb(220, 20, 60));
  EXPECT_NE(desktop.pixel(5, 5), qRgb(220, 20, 60));

  // For a look at what a screenshot holds.
  if (const char* dir = std::getenv("QUILLMAR_SCREENSHOT_DIR")) {
    // Writes the two screenshots as PNG files only when QUILLMAR_SCREENSHOT_DIR is set.
    std::ofstream(std::string(dir) + "/window.png", std::ios::binary) << EncodePng(shot);
    std::ofstream(std::string(dir) + "/desktop.png", std::ios::binary) << EncodePng(desktop);
  }
}

TEST_F(RedWindow, AWindowPartlyOffTheScreenKeepsItsFullSize) {
  const QRect screen = DesktopRect();
  // Leaves about 101×51 pixels of the 240×160 window on screen; the rest lies past the right and
  // bottom edges.
  FWindow.move(screen.right() - 100, screen.bottom() - 50);
  QTest::qWait(200);
  const QImage shot = GrabWindow(FWindow);
  ASSERT_EQ(shot.size(), QSize(240, 160));
  // (5, 45) is within the part still on screen. Offscreen parts read as black but the image keeps
  // the full window size.
  EXPECT_EQ(shot.pixel(5, 45), qRgb(220, 20, 60));
  EXPECT_EQ(shot.pixel(200, 140), qRgb(0, 0, 0));  // beyond the screen's edge
}

// The logger's window report, with the module installed, on a real window.
class WindowReport : public test::SendFixture {
 protected:
  void SetUp() override {
    FWindow.setWindowTitle("Report me");
    ASSERT_TRUE(test::ShowFilledWindow(FWindow, Qt::white, QRect(40, 50, 200, 100)));
  }
  // The module is built before the window, so its sources are installed while the report runs.
  TQuillmarQt FModule;
  QWidget FWindow;
};

TEST_F(WindowReport, OwnAndForeignWindowsAreReportedAndBadHandlesRefused) {
  // The window id is narrowed to 32 bits, as the handle parameter expects.
  Logger().SendWindowHandle("Main", static_cast<std::uint32_t>(FWindow.winId()));
  const std::string own = Sent().Details();
  EXPECT_EQ(Sent().MsgContent(), qmmWindowHandle);
  // The part before the first blank line is the window's caption and geometry: Top 50 and Left 40
  // from the rectangle given to ShowFilledWindow.
  EXPECT_EQ(own.substr(0, own.find("\r\n\r\n")),
            "Caption = Report me\r\nTop = 50\r\nLeft = 40\r\nWidth = 200\r\nHeight = 100");
  EXPECT_THAT(own, ::testing::HasSubstr("Class Name = QWidget\r\nUser Data = 0\r\n"));
  EXPECT_THAT(own, ::testing::HasSubstr("Styles:\r\nWS_OVERLAPPEDWINDOW\r\n"));
  EXPECT_THAT(own, ::testing::HasSubstr("WS_VISIBLE\r\n"));

  Forget();
  const ForeignWindow foreign;
  Logger().SendWindowHandle("Other", static_cast<std::uint32_t>(foreign.Id()));
  EXPECT_THAT(Sent().Details(), ::testing::HasSubstr("Caption = Foreign window\r\nTop = 80\r\n"));
  EXPECT_THAT(Sent().Details(), ::testing::HasSubstr("Class Name = XTerm\r\n"));

  Forget();
  // A handle with no window behind it gives an error-level message naming the handle's label, not
  // a report.
  Logger().SendWindowHandle("Gone", 0x7FFFFFF0u);
  EXPECT_EQ(Sent().MsgType(), qmmError);
  EXPECT_EQ(Sent().MsgText(), "SendWindowHandle Error: Not a valid HWND (Gone)");
}

}  // namespace
}  // namespace quillmar::qt
