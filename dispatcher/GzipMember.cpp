#include "GzipMember.h"

#include <zlib.h>

namespace quillmar::dispatcher {

namespace {

// 16 added to the window bits asks zlib for a gzip header and trailer.
constexpr int kGzipWindowBits = 15 + 16;
// Log text compresses well even at a low level, and the loop does the work.
constexpr int kLevel = 3;

struct TDeflater {
  z_stream Stream{};
  bool Ready = false;
  TDeflater() {
    Ready = deflateInit2(&Stream, kLevel, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~TDeflater() {
    if (Ready) deflateEnd(&Stream);
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
};

}  // namespace

bool AppendGzipMember(std::string_view Data, std::string& Out) {
  TDeflater z;
  if (!z.Ready) return false;
  const std::size_t start = Out.size();
  Out.resize(start + deflateBound(&z.Stream, static_cast<uLong>(Data.size())));
  z.Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  z.Stream.avail_in = static_cast<uInt>(Data.size());
  z.Stream.next_out = reinterpret_cast<Bytef*>(Out.data() + start);
  z.Stream.avail_out = static_cast<uInt>(Out.size() - start);
  const int rc = deflate(&z.Stream, Z_FINISH);
  Out.resize(start + z.Stream.total_out);
  return rc == Z_STREAM_END;
}

}  // namespace quillmar::dispatcher
