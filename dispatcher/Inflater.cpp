#include "Inflater.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace quillmar::dispatcher {

TInflater::TInflater() : FStream(std::make_unique<z_stream_s>()) {
  *FStream = z_stream_s{};
  FReady = inflateInit(FStream.get()) == Z_OK;
}

TInflater::~TInflater() {
  if (FReady) inflateEnd(FStream.get());
}

TInflateResult TInflater::Inflate(std::string_view In, std::size_t Limit, std::string& Out) {
  if (!FReady || In.size() > UINT_MAX || Limit >= UINT_MAX) return TInflateResult::irCorrupt;
  z_stream_s& s = *FStream;
  inflateReset(&s);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.data()));
  s.avail_in = static_cast<uInt>(In.size());

  // One byte past the limit tells "exactly at the limit" from "over it".
  const std::size_t cap = Limit + 1;
  Out.resize(std::min(cap, std::max<std::size_t>(In.size() * 4, 4096)));
  std::size_t produced = 0;
  for (;;) {
    s.next_out = reinterpret_cast<Bytef*>(Out.data() + produced);
    s.avail_out = static_cast<uInt>(Out.size() - produced);
    const int rc = inflate(&s, Z_NO_FLUSH);
    produced = Out.size() - s.avail_out;
    if (produced > Limit) return TInflateResult::irTooLarge;
    if (rc == Z_STREAM_END) {
      if (s.avail_in != 0) return TInflateResult::irCorrupt;
      Out.resize(produced);
      return TInflateResult::irOk;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) return TInflateResult::irCorrupt;
    if (s.avail_out != 0) return TInflateResult::irCorrupt;  // input ended mid-stream
    Out.resize(std::min(cap, Out.size() * 2));
  }
}

}  // namespace quillmar::dispatcher
