// Image sends: the PNG that arrived is decoded again (hex text, bytes,
// libpng) and compared pixel by pixel with what was sent.
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/WindowInfo.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// The bytes of a hex text; nullopt when it is not two upper-case digits a byte.
std::optional<std::string> FromHex(std::string_view Hex) {
  // Maps '0' to '9' and 'A' to 'F' to 0 to 15; lower-case letters and anything else give -1, which
  // makes the caller reject the whole text.
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // An odd length cannot be split into pairs; rejecting it first also keeps Hex[i + 1] inside the
  // text on the last pass.
  if (Hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < Hex.size(); i += 2) {
    const int high = digit(Hex[i]), low = digit(Hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example the pair "4E" gives 4 * 16 + 14 = 78.
    out += static_cast<char>(high * 16 + low);
  }
  // An empty text gives an empty string, not nullopt.
  return out;
}

// Holds the result of libpng's simplified RGBA read: four bytes a pixel and no row padding, so
// pixel (x, y) starts at (y * Width + x) * 4.
struct TDecoded {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::vector<std::uint8_t> Rgba;  // packed rows
};

// Reads with libpng's simplified API: begin_read parses the header and fills width and height, the
// output format is then forced to RGBA whatever the file stores, and the buffer is sized for that
// format; either call failing gives nullopt.
std::optional<TDecoded> DecodePng(const std::string& File) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, File.data(), File.size())) return std::nullopt;
  // Set after begin_read, which fills format with the file's own layout; PNG_IMAGE_SIZE on the
  // next line sizes the buffer from this value.
  image.format = PNG_FORMAT_RGBA;
  TDecoded out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 asks libpng for packed rows, matching the Width * 4 indexing the test uses;
  // no background colour and no colour map are passed.
  if (!png_image_finish_read(&image, nullptr, out.Rgba.data(), 0, nullptr)) return std::nullopt;
  return out;
}

// The image of a message, decoded; fails the test when it is none.
TDecoded ImageOf(const TQuillmarMessage& M) {
  // EXPECT rather than ASSERT so every problem is reported; on failure an empty 0 by 0 image is
  // returned and the caller's ASSERT on the width stops the case.
  EXPECT_EQ(M.MsgContent(), qmmImage);
  EXPECT_EQ(M.TypeName(), "PngImage");
  const auto bytes = FromHex(M.Details());
  EXPECT_TRUE(bytes) << "details are not upper-case hex pairs";
  // Decoding is only tried when the hex text turned into bytes.
  const auto image = bytes ? DecodePng(*bytes) : std::nullopt;
  EXPECT_TRUE(image) << "details hold no PNG file";
  return image.value_or(TDecoded{});
}

// A gradient with every channel different, so swapped channels show.
std::vector<std::uint8_t> Pixels(int Width, int Height, int Channels, std::size_t Stride) {
  // Each row is Stride bytes; bytes past Width * Channels keep the fill. Example: x = 1, y = 2, c
  // = 1 gives 40 + 14 + 60 = 114; larger sums wrap in the cast, so x = 299, y = 0, c = 0 gives
  // 11960 mod 256 = 184.
  std::vector<std::uint8_t> out(Stride * Height, 0xEE);  // padding stays 0xEE
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      for (int c = 0; c < Channels; ++c)
        out[y * Stride + x * Channels + c] = static_cast<std::uint8_t>(x * 40 + y * 7 + c * 60);
  return out;
}

class ImageSends : public test::SendFixture {};

TEST_F(ImageSends, BitmapsArriveAsThePixelsSent) {
  struct Case {
    const char* Name;
    int Width, Height;
    TPixelFormat Format;
    std::size_t Padding;  // bytes after each row
  };
  // Padded rows give stride 4 * 4 + 12 = 28; the RGB case gives 3 * 3 + 1 = 10, a stride that is
  // not a multiple of 4; the 300-pixel row makes the gradient wrap.
  const Case kCases[] = {
      {"rgba packed", 5, 3, pfRGBA32, 0},
      {"rgba padded rows", 4, 4, pfRGBA32, 12},
      {"rgb odd stride", 3, 2, pfRGB24, 1},
      {"one pixel", 1, 1, pfRGBA32, 0},
      {"one wide row", 300, 1, pfRGB24, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Only pfRGB24 is three channels; every other format used here is four.
    const int channels = c.Format == pfRGB24 ? 3 : 4;
    const std::size_t stride = c.Width * channels + c.Padding;
    const auto pixels = Pixels(c.Width, c.Height, channels, stride);
    Forget();
    Logger().Send(qmmNote, "Frame", TBitmap{c.Width, c.Height, stride, c.Format, pixels});
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), qmmNote);
    EXPECT_EQ(m.MsgText(), "Frame");
    // The first 16 hex digits are the eight-byte PNG signature, showing the bitmap was encoded as
    // PNG before being written as hex.
    EXPECT_EQ(m.Details().substr(0, 16), "89504E470D0A1A0A");
    const TDecoded image = ImageOf(m);
    // ASSERT, because a wrong size would send the Rgba indexing below out of range.
    ASSERT_EQ(image.Width, static_cast<std::uint32_t>(c.Width));
    ASSERT_EQ(image.Height, static_cast<std::uint32_t>(c.Height));
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)
        for (int ch = 0; ch < 4; ++ch) {
          // For RGB the decoded fourth channel must be 255 (opaque); the source index goes through
          // the stride, so padding bytes are never compared.
          const std::uint8_t want = ch < channels ? pixels[y * stride + x * channels + ch] : 255;
          ASSERT_EQ(image.Rgba[(y * c.Width + x) * 4 + ch], want)
              << "pixel " << x << "," << y << " channel " << ch;
        }
  }
}

TEST_F(ImageSends, PngBytesGoUnchanged) {
  // Not a real PNG: the send must not look inside.
  const std::string file("\x89PNG\r\n\x1A\n\x00\x7F\xFF", 11);
  // The string is built with an explicit length of 11 so the embedded zero byte is kept; the
  // details must be exactly those 11 bytes as upper-case hex, and the form without a type gives
  // qmmInfo.
  ExpectMessage([&](auto& l) { l.Send("Logo", TPngImage(file)); }, qmmInfo, qmmImage, "Logo",
                "89504E470D0A1A0A007FFF", "PngImage");
}

// A null pointer, a default PngImage and a bitmap with an empty span all give an error text
// message instead of an image; noPixels has valid 1 by 1 geometry, yet its zero-length span counts
// as not assigned rather than as too few bytes.
TEST_F(ImageSends, MissingImagesAreErrorsWhateverTheType) {
  const TPngImage empty;
  // The one-element array gives the empty span a valid pointer.
  const std::uint8_t none[1] = {};
  const TBitmap noPixels{1, 1, 4, pfRGBA32, std::span<const std::uint8_t>(none, 0)};
  const TPngImage* nullPng = nullptr;
  const TBitmap* nullBitmap = nullptr;
  struct Case {
    const char* Name;
    test::SendFixture::TCall Send;
    const char* Text;
  };
  const Case kCases[] = {
      {"null png", [&](auto& l) { l.Send(qmmWarning, "P", nullPng); },
       "Send Data Error: PngImage is Not Assigned"},
      {"empty png", [&](auto& l) { l.Send("P", empty); },
       "Send Data Error: PngImage is Not Assigned"},
      {"null bitmap", [&](auto& l) { l.Send(qmmNote, "B", nullBitmap); },
       "Send Data Error: Bitmap is Not Assigned"},
      {"bitmap without pixels", [&](auto& l) { l.Send("B", noPixels); },
       "Send Data Error: Bitmap is Not Assigned"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // The type is qmmError even for cases that passed qmmWarning or qmmNote.
    ExpectMessage(c.Send, qmmError, qmmText, c.Text);
  }
}

// Unlike a missing image, geometry that does not fit throws to the caller. Worked cases: 4 RGBA
// pixels need 16 bytes a row, more than stride 12; 4 by 3 at stride 16 needs 2 * 16 + 16 = 48
// bytes, one more than 47; (SIZE_MAX / 2) * 2 + 3 passes SIZE_MAX.
TEST_F(ImageSends, GeometryThatDoesNotFitRaises) {
  // 64 bytes is enough for every case except the one cut to 47.
  const std::vector<std::uint8_t> pixels(64);
  struct Case {
    const char* Name;
    TBitmap Bitmap;
  };
  const Case kCases[] = {
      {"zero width", {0, 2, 8, pfRGBA32, pixels}},
      {"negative height", {2, -1, 8, pfRGBA32, pixels}},
      {"stride shorter than a row", {4, 2, 12, pfRGBA32, pixels}},
      {"too few bytes", {4, 3, 16, pfRGBA32, std::span(pixels).first(47)}},
      {"stride overflowing", {1, 3, SIZE_MAX / 2, pfRGB24, pixels}},
      {"unknown format", {1, 1, 4, static_cast<TPixelFormat>(9), pixels}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_THROW(Logger().Send("B", c.Bitmap), EInvalidGraphic);
  }
  // Exactly enough bytes: the last row needs no padding after it.
  EXPECT_NO_THROW(Logger().Send("B", TBitmap{4, 3, 20, pfRGBA32, std::span(pixels).first(56)}));
}

// ShotSource is a free function without captures, so what it returns and the window it was asked
// for live in these globals, which the test sets and reads.
std::string gShot;
std::uint32_t gShotWnd = 0;
std::string ShotSource(std::uint32_t Wnd) {
  gShotWnd = Wnd;
  return gShot;
}

TEST_F(ImageSends, ScreenShotsComeFromTheSource) {
  // With no source a screenshot is reported as an error text naming the caption.
  SetScreenShotSource(nullptr);
  ExpectMessage([](auto& l) { l.SendScreenShot("Window", 0x1234); }, qmmError, qmmText,
                "SendScreenShot Error: Not a valid HWND (Window)");
  SetScreenShotSource(ShotSource);
  gShot = std::string("\x89PNG", 4);
  ExpectMessage([](auto& l) { l.SendScreenShot(qmmNote, "Desktop", 0x1234); }, qmmNote, qmmImage,
                "Desktop", "89504E47", "PngImage");
  // The source was called with the window value that was passed in.
  EXPECT_EQ(gShotWnd, 0x1234u);
  // An empty result from the source gives the same error as having no source.
  gShot.clear();  // a refused grab
  ExpectMessage([](auto& l) { l.SendScreenShot(qmmNote, "Gone", 77); }, qmmError, qmmText,
                "SendScreenShot Error: Not a valid HWND (Gone)");
  // Cleared so later tests start without a source.
  SetScreenShotSource(nullptr);
}

TEST_F(ImageSends, DisabledSendsNothing) {
  SetScreenShotSource(ShotSource);
  gShot = "x";
  const std::vector<std::uint8_t> pixels(4);
  const TBitmap bitmap{1, 1, 4, pfRGBA32, pixels};
  const TBitmap bad{0, 0, 0, pfRGBA32, pixels};  // not even checked
  const TPngImage* nullPng = nullptr;
  ExpectNothingSentWhileDisabled({
      [&](auto& l) { l.Send("B", bitmap); },
      [&](auto& l) { l.Send(qmmError, "B", bad); },
      [&](auto& l) { l.Send("P", nullPng); },
      [&](auto& l) { l.Send(qmmError, "P", TPngImage("x")); },
      [&](auto& l) { l.SendScreenShot("S", 1); },
      [&](auto& l) { l.SendScreenShot(qmmError, "S", 1); },
  });
  // Cleared so later tests start without a source.
  SetScreenShotSource(nullptr);
}

}  // namespace
}  // namespace quillmar
