#include "GzipMember.h"

#include <libdeflate.h>

namespace quillmar::dispatcher {

namespace {

// Log text compresses well even at the lowest level, and the loop does the
// work: libdeflate's first level deflates it as small as zlib's third, in
// about half the time.
constexpr int kLevel = 1;

constexpr std::size_t kKeptRoom = 1u << 20;

}  // namespace

void TGzipWriter::TFree::operator()(libdeflate_compressor* Compressor) const noexcept {
  libdeflate_free_compressor(Compressor);
}

TGzipWriter::TGzipWriter() = default;
TGzipWriter::~TGzipWriter() = default;

std::string_view TGzipWriter::Compress(std::string_view Data) {
  if (!FCompressor) FCompressor.reset(libdeflate_alloc_compressor(kLevel));
  if (!FCompressor) return {};
  const std::size_t bound = libdeflate_gzip_compress_bound(FCompressor.get(), Data.size());
  if (FMember.size() < bound) {
    FMember.resize(bound);
  } else if (FMember.size() > kKeptRoom && bound <= kKeptRoom) {
    std::string(bound, '\0').swap(FMember);  // one huge batch must not keep its room for good
  }
  const std::size_t size = libdeflate_gzip_compress(FCompressor.get(), Data.data(), Data.size(),
                                                    FMember.data(), FMember.size());
  return std::string_view(FMember.data(), size);
}

}  // namespace quillmar::dispatcher
