// Qt images, widgets and the desktop reach the dispatcher as PNG image
// messages; what is missing is reported as its error.
#include "qt/FilledWindow.h"
#include "support/SendFixture.h"

#include <quillmar/qt/QuillmarQt.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillmar::qt {
namespace {

class QtImageSends : public test::SendFixture {
 protected:
  // The image the one sent message carries; fails unless it is an image
  // message of type MsgType.
  QImage SentImage(std::int32_t MsgType = qmmInfo) {
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), MsgType);
    EXPECT_EQ(m.MsgContent(), qmmImage);
    EXPECT_EQ(m.TypeName(), "PngImage");
    // The details carry the PNG as hex. fromHex skips characters that are not hex, so re-encoding
    // and comparing checks that the text is upper-case hex and nothing else.
    const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(m.Details()));
    EXPECT_EQ(bytes.toHex().toUpper().toStdString(), m.Details());
    return QImage::fromData(bytes, "PNG");
  }
};

TEST_F(QtImageSends, ImagesArriveAsTheirPixels) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(qRgb(10, 20, 30));
  image.setPixel(3, 2, qRgb(250, 0, 5));
  // This overload takes the message type. The later sends omit it, and SentImage then checks for
  // its default, qmmInfo.
  Send(Logger(), qmmWarning, "Frame", image);
  const QImage arrived = SentImage(qmmWarning);
  ASSERT_EQ(arrived.size(), QSize(4, 3));
  EXPECT_EQ(arrived.pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(arrived.pixel(3, 2), qRgb(250, 0, 5));
  EXPECT_EQ(Sent().MsgText(), "Frame");

  // Forget is needed between sends because SentImage expects exactly one sent message.
  Forget();
  Send(Logger(), "Pixmap", QPixmap::fromImage(image));
  EXPECT_EQ(SentImage().pixel(3, 2), qRgb(250, 0, 5));

  Forget();
  // TGraphic paints through the callback onto a 2×2 image; filling it with blue makes pixel (1,1)
  // arrive as (0,0,255).
  Send(Logger(), "Drawing", TGraphic{QSize(2, 2), [](QPainter& p) { p.fillRect(0, 0, 2, 2, Qt::blue); }});
  EXPECT_EQ(SentImage().pixel(1, 1), qRgb(0, 0, 255));
}

TEST_F(QtImageSends, WhatIsMissingIsReportedAsAnErrorOfTypeError) {
  struct Case {
    const char* Name;
    TCall Call;
    const char* Text;
  };
  // Every case, whatever message type it asks for, must produce a text message of type qmmError
  // carrying its text; a graphic with an empty drawing function counts as not assigned.
  const Case kCases[] = {
      {"null image", [](TQuillmarLogger& l) { Send(l, qmmNote, "M", QImage()); },
       "Send Data Error: Bitmap is Not Assigned"},
      {"null pixmap", [](TQuillmarLogger& l) { Send(l, "M", QPixmap()); },
       "Send Data Error: Bitmap is Not Assigned"},
      {"null icon", [](TQuillmarLogger& l) { Send(l, qmmNote, "M", QIcon()); },
       "Send Data Error: Icon is Not Assigned"},
      {"empty picture", [](TQuillmarLogger& l) { Send(l, "M", QPicture()); },
       "Send Data Error: Picture.Graphic is Not Assigned"},
      {"graphic without drawing", [](TQuillmarLogger& l) { Send(l, "M", TGraphic{QSize(3, 3), {}}); },
       "Send Data Error: Graphic is Not Assigned"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    ExpectMessage(c.Call, qmmError, qmmText, c.Text);
  }
}

TEST_F(QtImageSends, NothingIsSentWhileDisabled) {
  QWidget window;
  // The window is never shown; the screen-shot call only has to send nothing while disabled.
  ExpectNothingSentWhileDisabled({
      [](TQuillmarLogger& l) { Send(l, "M", QImage(1, 1, QImage::Format_RGB32)); },
      [](TQuillmarLogger& l) { Send(l, "M", QIcon()); },
      [&](TQuillmarLogger& l) { SendScreenShot(l, "M", window); },
      [](TQuillmarLogger& l) { SendDesktopScreenShot(l, "M"); },
  });
}

// A shown window, red inside, on the offscreen platform.
class QtScreenShotSends : public QtImageSends {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp stops the test before any screen shot is taken if the window was never
    // exposed.
    ASSERT_TRUE(test::ShowFilledWindow(FWindow, Qt::red, QRect(20, 30, 60, 40)));
  }
  QWidget FWindow;
};

TEST_F(QtScreenShotSends, AWidgetsWindowAndTheDesktopArriveAsTheScreenShowsThem) {
  SendScreenShot(Logger(), "Window", FWindow);
  const QImage window = SentImage();
  // A widget's screen shot covers its frame, so the window's centre is located by offsetting it by
  // the frame's top-left corner.
  ASSERT_EQ(window.size(), FWindow.frameGeometry().size());
  EXPECT_EQ(window.pixel(FWindow.geometry().center() - FWindow.frameGeometry().topLeft()),
            qRgb(255, 0, 0));

  Forget();
  SendDesktopScreenShot(Logger(), qmmNote, "Desktop");
  const QImage desktop = SentImage(qmmNote);
  ASSERT_EQ(desktop.size(), DesktopRect().size());
  // Desktop pixels are addressed relative to DesktopRect's top-left corner, which may not be the
  // origin.
  EXPECT_EQ(desktop.pixel(FWindow.geometry().center() - DesktopRect().topLeft()), qRgb(255, 0, 0));
}

TEST_F(QtScreenShotSends, TheLoggersOwnScreenShotTakesANativeHandleWhileTheModuleIsInstalled) {
  // The native handle is narrowed to the 32-bit value that the logger's own SendScreenShot takes.
  const auto wnd = static_cast<std::uint32_t>(FWindow.winId());
  {
    TQuillmarQt module;
    Logger().SendScreenShot("By handle", wnd);
    EXPECT_EQ(SentImage().size(), FWindow.frameGeometry().size());
  }
  Forget();
  // Once the module is gone, the same handle-based call has to report an error instead of an
  // image.
  Logger().SendScreenShot("By handle", wnd);
  EXPECT_EQ(Sent().MsgType(), qmmError);
}

}  // namespace
}  // namespace quillmar::qt
