// Raw pixels to a PNG file through libpng.
#include <quillmar/Images.h>

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillmar {
namespace {

// Fast filters and zlib's fastest level: a screenshot shrinks nearly as
// well as at the default level in a fraction of the time, and its hex text
// doubles whatever we save anyway.
constexpr int kCompressionLevel = 1;

struct TPngSink {
  std::string* Out = nullptr;
  bool Failed = false;  // an append that threw; libpng is C and must not see the exception
};

void WriteToSink(png_structp Png, png_bytep Data, png_size_t Length) {
  auto* sink = static_cast<TPngSink*>(png_get_io_ptr(Png));
  try {
    sink->Out->append(reinterpret_cast<const char*>(Data), Length);
  } catch (...) {
    sink->Failed = true;
    png_error(Png, "out of memory");
  }
}

void FlushSink(png_structp) {}

// libpng reports errors by longjmp; this frame holds nothing with a
// destructor, so jumping back into it skips no cleanup.
bool WritePng(TPngSink& Sink, const TBitmap& Bitmap, png_bytepp Rows, const char** Error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    *Error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *Error = "libpng failed";
    return false;
  }
  png_set_write_fn(png, &Sink, WriteToSink, FlushSink);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(Bitmap.Width),
               static_cast<png_uint_32>(Bitmap.Height), 8,
               Bitmap.Format == pfRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, Rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void CheckGeometry(const TBitmap& Bitmap) {
  const std::size_t pixelBytes = Bitmap.Format == pfRGB24 ? 3 : 4;
  if (Bitmap.Format != pfRGB24 && Bitmap.Format != pfRGBA32)
    throw EInvalidGraphic("Bitmap: unknown pixel format");
  if (Bitmap.Width <= 0 || Bitmap.Height <= 0)
    throw EInvalidGraphic("Bitmap: width and height must be above 0");
  const auto width = static_cast<std::size_t>(Bitmap.Width);
  const auto height = static_cast<std::size_t>(Bitmap.Height);
  if (Bitmap.Stride < width * pixelBytes)
    throw EInvalidGraphic("Bitmap: stride shorter than a row");
  if (Bitmap.Stride > std::numeric_limits<std::size_t>::max() / height ||
      Bitmap.Pixels.size() < Bitmap.Stride * (height - 1) + width * pixelBytes)
    throw EInvalidGraphic("Bitmap: fewer pixels than its rows need");
}

}  // namespace

std::string EncodePng(const TBitmap& Bitmap) {
  CheckGeometry(Bitmap);
  // libpng only reads the rows; its interface is not const-correct.
  std::vector<png_bytep> rows(static_cast<std::size_t>(Bitmap.Height));
  auto* base = const_cast<png_bytep>(Bitmap.Pixels.data());
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = base + y * Bitmap.Stride;
  std::string out;
  // Screens compress well; a quarter of the raw size saves most regrowth.
  out.reserve(Bitmap.Pixels.size() / 4 + 1024);
  TPngSink sink{&out};
  const char* error = nullptr;
  if (!WritePng(sink, Bitmap, rows.data(), &error)) {
    if (sink.Failed) throw std::bad_alloc();
    throw EInvalidGraphic(std::string("Bitmap: ") + error);
  }
  return out;
}

}  // namespace quillmar
