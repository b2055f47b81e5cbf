// QuillmarQt: image and screenshot sends for Qt's images and widgets.
//
// Free functions on a logger, beside its own sends (TQuillmarLogger cannot
// name Qt types: the core library stays free of Qt):
//
//   namespace qt = quillmar::qt;
//   qt::Send(*quillmar::Quillmar, "Family Photo", label->pixmap());
//   qt::Send(*quillmar::Quillmar, "Application Icon", QApplication::windowIcon());
//   qt::SendScreenShot(*quillmar::Quillmar, "Window", *this);
//   qt::SendDesktopScreenShot(*quillmar::Quillmar, "Desktop");
//
// Each image becomes one PNG file (see Images.h) and goes out as the
// logger's Send(Msg, TPngImage) does: content qmmImage, type name
// "PngImage", the file as hexadecimal text. Each function comes with and
// without a leading MsgType, tests the logger's and the manager's Enabled
// first and does nothing, not even the conversion, when either is off.
//
// What is missing is sent as the error of its kind, of type qmmError
// whatever MsgType says:
//   a null QImage or QPixmap      "Send Data Error: Bitmap is Not Assigned"
//   a null QIcon                  "Send Data Error: Icon is Not Assigned"
//   a QPicture that draws nothing "Send Data Error: Picture.Graphic is Not Assigned"
//   a TGraphic without Draw       "Send Data Error: Graphic is Not Assigned"
//   a screenshot the platform refused (Wayland compositors refuse them)
//                                 "Send Data Error: Bitmap is Not Assigned"
//
// SendScreenShot of a widget shows its window with the frame; the logger's
// own SendScreenShot(Msg, Wnd) takes a native window id (WId) once a
// TQuillmarQt is installed (see QuillmarQt.h). Call on the GUI thread.
#pragma once

#include <quillmar/QuillmarLogger.h>
#include <quillmar/qt/Images.h>

#include <cstdint>
#include <string_view>

class QIcon;
class QImage;
class QPicture;
class QPixmap;
class QWidget;

namespace quillmar::qt {

void Send(TQuillmarLogger& Logger, std::string_view Msg, const QImage& Image);
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg, const QImage& Image);
void Send(TQuillmarLogger& Logger, std::string_view Msg, const QPixmap& Pixmap);
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
          const QPixmap& Pixmap);
void Send(TQuillmarLogger& Logger, std::string_view Msg, const QIcon& Icon);
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg, const QIcon& Icon);
void Send(TQuillmarLogger& Logger, std::string_view Msg, const QPicture& Picture);
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
          const QPicture& Picture);
void Send(TQuillmarLogger& Logger, std::string_view Msg, const TGraphic& Graphic);
void Send(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
          const TGraphic& Graphic);

void SendScreenShot(TQuillmarLogger& Logger, std::string_view Msg, const QWidget& Widget);
void SendScreenShot(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
                    const QWidget& Widget);
void SendDesktopScreenShot(TQuillmarLogger& Logger, std::string_view Msg);
void SendDesktopScreenShot(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg);

}  // namespace quillmar::qt
