#include "Inflater.h"

#include <libdeflate.h>

#include <algorithm>

namespace quillmar::dispatcher {
namespace {

// Room for nearly every packet on the first try; a larger one is tried
// again in a buffer four times the size, up to the limit.
constexpr std::size_t kFirstScratch = 64 * 1024;
constexpr std::size_t kGrowth = 4;
// A scratch buffer grown past this for one large packet is given back.
constexpr std::size_t kKeptScratch = 1u << 20;

}  // namespace

void TInflater::TFree::operator()(libdeflate_decompressor* D) const noexcept {
  libdeflate_free_decompressor(D);
}

TInflater::TInflater() : FDecompressor(libdeflate_alloc_decompressor()) {}

TInflater::~TInflater() = default;

TInflateResult TInflater::Inflate(std::string_view In, std::size_t Limit, std::string& Out) {
  const TInflateResult result = InflateIntoScratch(In, Limit, Out);
  if (FScratchSize > kKeptScratch) {
    FScratch.reset();
    FScratchSize = 0;
  }
  return result;
}

// libdeflate inflates a whole stream into a buffer of a size given
// beforehand and says when the buffer was too small; it never writes past
// it. A buffer of Limit bytes that is still too small means the packet is.
TInflateResult TInflater::InflateIntoScratch(std::string_view In, std::size_t Limit,
                                             std::string& Out) {
  if (!FDecompressor) return TInflateResult::irCorrupt;
  std::size_t size = std::min(Limit, std::max(FScratchSize, kFirstScratch));
  for (;;) {
    if (size > FScratchSize) {
      FScratch.reset();  // never the old and the new at once
      FScratch = std::make_unique_for_overwrite<char[]>(size);
      FScratchSize = size;
    }
    std::size_t used = 0, produced = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(
        FDecompressor.get(), In.data(), In.size(), FScratch.get(), size, &used, &produced);
    if (rc == LIBDEFLATE_SUCCESS) {
      if (used != In.size()) return TInflateResult::irCorrupt;
      Out.assign(FScratch.get(), produced);
      return TInflateResult::irOk;
    }
    if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) return TInflateResult::irCorrupt;
    if (size >= Limit) return TInflateResult::irTooLarge;
    size = Limit / kGrowth < size ? Limit : size * kGrowth;
  }
}

}  // namespace quillmar::dispatcher
