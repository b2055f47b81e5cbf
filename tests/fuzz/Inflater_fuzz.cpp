// Inflates arbitrary bytes as a compressed frame's payload, under a limit
// the first byte picks, and checks the dispatcher's inflater against zlib's
// own streaming inflate: the same verdict, the same bytes, never more than
// the limit.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "Inflater.h"

namespace {

using quillmar::dispatcher::TInflateResult;
using quillmar::fuzz::Check;

// zlib's reading: one complete stream, nothing after it, at most Limit bytes.
TInflateResult ZlibInflate(std::string_view In, std::size_t Limit, std::string& Out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return TInflateResult::irCorrupt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.data()));
  z.avail_in = static_cast<uInt>(In.size());
  Out.clear();
  char chunk[4096];
  int rc = Z_OK;
  while (rc == Z_OK && Out.size() <= Limit) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    Out.append(chunk, sizeof chunk - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (Out.size() > Limit) return TInflateResult::irTooLarge;
  return whole ? TInflateResult::irOk : TInflateResult::irCorrupt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  // From 0 to 255 KiB, in steps that land inside and outside the first buffer.
  const std::size_t limit = static_cast<std::size_t>(Data[0]) * 1021;
  const std::string_view in(reinterpret_cast<const char*>(Data + 1), Size - 1);
  static quillmar::dispatcher::TInflater inflater;
  std::string out, expected;
  const TInflateResult got = inflater.Inflate(in, limit, out);
  const TInflateResult want = ZlibInflate(in, limit, expected);
  // zlib may stop at the limit before it sees the stream is broken.
  if (want == TInflateResult::irTooLarge)
    Check(got != TInflateResult::irOk);
  else
    Check(got == want || (want == TInflateResult::irCorrupt && got == TInflateResult::irTooLarge));
  if (got == TInflateResult::irOk) Check(out == expected && out.size() <= limit);
  return 0;
}
