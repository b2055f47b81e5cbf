#include "GzipMember.h"

#include <libdeflate.h>

namespace quillmar::dispatcher {

namespace {

// Log text compresses well even at the lowest level, and the loop does the
// work: libdeflate's first level deflates it as small as zlib's third, in
// about half the time.
constexpr int kLevel = 1;

}  // namespace

void TGzipWriter::TFree::operator()(libdeflate_compressor* Compressor) const noexcept {
  libdeflate_free_compressor(Compressor);
}

TGzipWriter::TGzipWriter() = default;
TGzipWriter::~TGzipWriter() = default;

bool TGzipWriter::Append(std::string_view Data, std::string& Out) {
  if (!FCompressor) FCompressor.reset(libdeflate_alloc_compressor(kLevel));
  if (!FCompressor) return false;
  const std::size_t start = Out.size();
  Out.resize(start + libdeflate_gzip_compress_bound(FCompressor.get(), Data.size()));
  const std::size_t size = libdeflate_gzip_compress(FCompressor.get(), Data.data(), Data.size(),
                                                    Out.data() + start, Out.size() - start);
  Out.resize(start + size);
  return size > 0;
}

}  // namespace quillmar::dispatcher
