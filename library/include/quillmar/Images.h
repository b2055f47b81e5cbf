// Images: the pictures the image sends take.
//
// Every image travels as one complete PNG file. A TPngImage holds such a
// file and is sent unchanged; a TBitmap is a view of raw pixels that the
// send encodes as PNG first (libpng, 8 bits per channel, RGB or RGBA as
// the pixels are). Toolkit images (QImage, QPixmap, QIcon ...) are sent
// through the Qt module, which hands PNG files to these sends.
//
//   std::vector<std::uint8_t> rgba(w * h * 4);
//   Quillmar->Send("Frame", TBitmap{w, h, w * 4, pfRGBA32, rgba});
//   Quillmar->Send("Logo", TPngImage(std::move(pngFileBytes)));
#pragma once

#include <quillmar/rtl/Exceptions.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillmar {

// A PNG file held as its bytes. Not checked: what it holds is sent as it is.
// An empty one counts as not assigned.
class TPngImage {
 public:
  TPngImage() = default;
  explicit TPngImage(std::string Bytes) : FBytes(std::move(Bytes)) {}

  const std::string& Bytes() const noexcept { return FBytes; }
  bool Empty() const noexcept { return FBytes.empty(); }

 private:
  std::string FBytes;
};

enum TPixelFormat : std::uint8_t {
  pfRGB24,   // three bytes a pixel: red, green, blue
  pfRGBA32,  // four bytes a pixel: red, green, blue, alpha (not premultiplied)
};

// Raw pixels, rows top to bottom, Stride bytes from the start of one row to
// the next. A view: Pixels must stay valid while a send reads them. Without
// pixels the bitmap counts as not assigned; a geometry that does not fit
// the pixels (a width or height of 0, a stride shorter than a row, fewer
// bytes than the rows need, over 2^31 pixels a side) raises
// EInvalidGraphic from the send.
struct TBitmap {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::size_t Stride = 0;
  TPixelFormat Format = pfRGBA32;
  std::span<const std::uint8_t> Pixels;
};

// A bitmap that cannot be encoded.
QUILLMAR_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

// The PNG file of Bitmap. Raises EInvalidGraphic as the sends do.
std::string EncodePng(const TBitmap& Bitmap);

// Appends the bytes of Data as two upper-case hexadecimal digits each, high
// half first, with nothing between them: the text an image message carries.
void AppendHexText(std::string& Out, std::string_view Data);

}  // namespace quillmar
