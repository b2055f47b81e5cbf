// A screenshot-sized image (1920 x 1080 RGBA) on its way into a message:
// PNG encoding, the hexadecimal text, and the whole send without I/O.
#include "NullConnection.h"

#include <quillmar/Images.h>
#include <quillmar/QuillmarLogger.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillmar;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Something like a desktop: flat panels, a gradient, and dense "text" rows
// of pseudo-random dark pixels, so the encoder sees both easy and hard parts.
const std::vector<std::uint8_t>& Desktop() {
  static const std::vector<std::uint8_t> pixels = [] {
    std::vector<std::uint8_t> out(std::size_t(kWidth) * kHeight * 4);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = &out[(std::size_t(y) * kWidth + x) * 4];
        const bool panel = x > 200 && x < 1500 && y > 100 && y < 900;
        std::uint8_t v = panel ? 240 : static_cast<std::uint8_t>(60 + y / 8);
        if (panel && (y / 12) % 2 == 0 && x < 1200) {
          seed = seed * 1103515245 + 12345;
          if ((seed >> 16) % 3 == 0) v = static_cast<std::uint8_t>(20 + (seed >> 24) % 40);
        }
        p[0] = v;
        p[1] = static_cast<std::uint8_t>(v ^ (panel ? 0 : 0x10));
        p[2] = static_cast<std::uint8_t>(panel ? v : 160);
        p[3] = 255;
      }
    return out;
  }();
  return pixels;
}

TBitmap DesktopBitmap() { return TBitmap{kWidth, kHeight, kWidth * 4, pfRGBA32, Desktop()}; }

void BM_EncodePng_Screen(benchmark::State& state) {
  const TBitmap bitmap = DesktopBitmap();
  std::size_t pngSize = 0;
  for (auto _ : state) {
    const std::string png = EncodePng(bitmap);
    pngSize = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.SetBytesProcessed(state.iterations() * bitmap.Pixels.size());
  state.counters["png_bytes"] = static_cast<double>(pngSize);
}
BENCHMARK(BM_EncodePng_Screen)->Unit(benchmark::kMillisecond);

void BM_HexText_ScreenPng(benchmark::State& state) {
  const std::string png = EncodePng(DesktopBitmap());
  std::string hex;
  for (auto _ : state) {
    hex.clear();
    hex.reserve(2 * png.size());
    AppendHexText(hex, png);
    benchmark::DoNotOptimize(hex.data());
  }
  state.SetBytesProcessed(state.iterations() * png.size());
}
BENCHMARK(BM_HexText_ScreenPng)->Unit(benchmark::kMicrosecond);

// Encoding, hex text and the message's packet, as a send does them.
void BM_SendBitmap_Screen(benchmark::State& state) {
  TQuillmarLogger logger;
  logger.UseConnection(std::make_unique<bench::TNullConnection>());
  const TBitmap bitmap = DesktopBitmap();
  for (auto _ : state) logger.Send("Desktop", bitmap);
  state.SetBytesProcessed(state.iterations() * bitmap.Pixels.size());
}
BENCHMARK(BM_SendBitmap_Screen)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
