// Images: every path ends in one PNG file, sent as hexadecimal text.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/WindowInfo.h>

#include "QuillmarSendText.h"

namespace quillmar {

void TQuillmarLogger::SendPngBytes(std::int32_t MsgType, std::string_view Msg,
                                   std::string_view Png) {
  std::string details;
  // Each byte becomes two hex characters, so the buffer is sized once before AppendHexText fills
  // it.
  details.reserve(2 * Png.size());
  AppendHexText(details, Png);
  InternalSend(MsgType, qmmImage, Msg, details, "PngImage");
}

void TQuillmarLogger::SendPngImage(std::int32_t MsgType, std::string_view Msg,
                                   const TPngImage* PngImage) {
  // A null or empty image sends an error message instead of an image.
  if (PngImage == nullptr || PngImage->Empty()) {
    SendTextMsg(qmmError, "Send Data Error: PngImage is Not Assigned", {});
    return;
  }
  SendPngBytes(MsgType, Msg, PngImage->Bytes());
}

void TQuillmarLogger::SendBitmapImage(std::int32_t MsgType, std::string_view Msg,
                                      const TBitmap* Bitmap) {
  if (Bitmap == nullptr || Bitmap->Pixels.empty()) {
    SendTextMsg(qmmError, "Send Data Error: Bitmap is Not Assigned", {});
    return;
  }
  // A bitmap without pixels counts as not assigned; any other bitmap is first encoded to PNG and
  // then sent the same way.
  SendPngBytes(MsgType, Msg, EncodePng(*Bitmap));
}

void TQuillmarLogger::SendWindowImage(std::int32_t MsgType, std::string_view Msg,
                                      std::uint32_t Wnd) {
  const TScreenShotSource source = ScreenShotSource();
  std::string png;
  if (source != nullptr && Wnd != 0) png = source(Wnd);
  // No source, a zero Wnd and a source that returns nothing all end here with the same error,
  // which carries Msg in parentheses.
  if (png.empty()) {
    detail::TSendText text;
    text.Text().assign("SendScreenShot Error: Not a valid HWND (").append(Msg).append(")");
    SendTextMsg(qmmError, text.Text(), {});
    return;
  }
  SendPngBytes(MsgType, Msg, png);
}

}  // namespace quillmar
