/*
 * Sends Qt images and screenshots as PNG image messages. Each overload hands SendImage a lambda
 * that makes the QImage, plus the error text to use when the result is null; overloads without a
 * message type use qmmInfo. The lambda runs only after the logger allows the send, so a disabled
 * logger never converts, renders or grabs anything.
 */
#include <quillmar/qt/ImageSends.h>

#include <quillmar/Images.h>
#include <quillmar/qt/ScreenShots.h>

#include <QIcon>
#include <QImage>
#include <QPicture>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace quillmar::qt {
namespace {

using TMakeImage = std::function<QImage()>;

// The one core: the image made only once the logger may send, then sent as
// its PNG file, or the error of what is missing.
void SendImage(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
               const TMakeImage& Make, std::string_view Missing) {
  // Checked before Make, so grabbing the screen or painting an icon costs nothing when sending is
  // off.
  if (!Logger.SendAllowed()) return;
  const QImage image = Make();
  // A null image sends only the error text, for example kNoIcon for a null QIcon, and no image
  // message.
  if (image.isNull()) {
    Logger.SendError(Missing);
    return;
  }
  // EncodePng gives an empty string when the writer fails; that string is still wrapped and sent.
  Logger.Send(MsgType, Msg, TPngImage(EncodePng(image)));
}

constexpr std::string_view kNoBitmap = "Send Data Error: Bitmap is Not Assigned";
constexpr std::string_view kNoIcon = "Send Data Error: Icon is Not Assigned";
constexpr std::string_view kNoGraphic = "Send Data Error: Graphic is Not Assigned";
constexpr std::string_view kNoPictureGraphic = "Send Data Error: Picture.Graphic is Not Assigned";

}  // namespace

void Send(TQuillmarLogger& Logger, std::string_view Msg, const QImage& Image) {
  Send(Logger, qmmInfo, Msg, Image);
}
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg, const QImage& Image) {
  // The lambdas capture by reference, which holds because SendImage calls them before it returns.
  SendImage(Logger, MsgType, Msg, [&] { return Image; }, kNoBitmap);
}
void Send(TQuillmarLogger& Logger, std::string_view Msg, const QPixmap& Pixmap) {
  Send(Logger, qmmInfo, Msg, Pixmap);
}
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
          const QPixmap& Pixmap) {
  SendImage(Logger, MsgType, Msg, [&] { return Pixmap.toImage(); }, kNoBitmap);
}
void Send(TQuillmarLogger& Logger, std::string_view Msg, const QIcon& Icon) {
  Send(Logger, qmmInfo, Msg, Icon);
}
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg, const QIcon& Icon) {
  SendImage(Logger, MsgType, Msg, [&] { return ImageOfIcon(Icon); }, kNoIcon);
}
void Send(TQuillmarLogger& Logger, std::string_view Msg, const QPicture& Picture) {
  Send(Logger, qmmInfo, Msg, Picture);
}
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
          const QPicture& Picture) {
  // A QPicture with no drawing reports the Picture.Graphic text, not the bitmap text.
  SendImage(Logger, MsgType, Msg, [&] { return ImageOfPicture(Picture); }, kNoPictureGraphic);
}
void Send(TQuillmarLogger& Logger, std::string_view Msg, const TGraphic& Graphic) {
  Send(Logger, qmmInfo, Msg, Graphic);
}
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
          const TGraphic& Graphic) {
  SendImage(Logger, MsgType, Msg, [&] { return ImageOfGraphic(Graphic); }, kNoGraphic);
}

void SendScreenShot(TQuillmarLogger& Logger, std::string_view Msg, const QWidget& Widget) {
  SendScreenShot(Logger, qmmInfo, Msg, Widget);
}
void SendScreenShot(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
                    const QWidget& Widget) {
  // A refused grab is a null image, so it is reported as a missing bitmap.
  SendImage(Logger, MsgType, Msg, [&] { return GrabWindow(Widget); }, kNoBitmap);
}
void SendDesktopScreenShot(TQuillmarLogger& Logger, std::string_view Msg) {
  SendDesktopScreenShot(Logger, qmmInfo, Msg);
}
void SendDesktopScreenShot(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg) {
  SendImage(Logger, MsgType, Msg, [] { return GrabDesktop(); }, kNoBitmap);
}

}  // namespace quillmar::qt
