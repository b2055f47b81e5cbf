// Frames written byte by byte, for tests that speak the wire format directly.
#pragma once

#include <quillmar/QuillmarProtocol.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar::test {

// Copies the bytes of protocol::MakeHeader into a string so that headers and payloads can be
// joined with +.
inline std::string Header(std::int32_t Kind, std::int32_t Length) {
  const protocol::Header h = protocol::MakeHeader(Kind, Length);
  return std::string(reinterpret_cast<const char*>(h.data()), h.size());
}

// The header's length is always the payload's actual size; use Header directly to write a length
// that does not match.
inline std::string Frame(std::int32_t Kind, std::string_view Payload) {
  return Header(Kind, static_cast<std::int32_t>(Payload.size())) + std::string(Payload);
}

// compressBound gives zlib's worst-case output size, so the buffer is large enough. compress2 then
// updates size to the bytes it wrote, and the string is trimmed to that.
inline std::string Compress(std::string_view Data) {
  uLongf size = compressBound(static_cast<uLong>(Data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(Data.data()), static_cast<uLong>(Data.size()),
            Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

}  // namespace quillmar::test
