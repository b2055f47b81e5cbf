// The hex dump of the stream and memory sends: 8 bytes a line,
//
//   00000000: 48 65 6C 6C 6F 2C 20 57 | Hello, W
//
// the offset of the line's slot 0 (at least 8 upper-case digits), the 24
// characters of the hex field (three blanks for each slot without a byte),
// " | ", then blanks for the empty slots before the first byte and the
// bytes as characters: below 32 ".", the rest as the code points U+0020 to
// U+00FF. Each line is followed by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quillmar {
class TStream;
}

namespace quillmar::detail {

// Appends the lines of Bytes, which start at offset Position of the dumped
// data; Position need not be a multiple of 8. Out grows once, by the most
// the lines can take.
void AppendHexLines(std::string& Out, std::uint64_t Position, std::span<const std::uint8_t> Bytes);

// Appends the lines of Stream from its position to its end, but at most
// Limit bytes (no limit when Limit <= 0), and leaves the position where it
// was. Stops early at a read that delivers nothing. Returns how many bytes
// the limit left out.
std::int64_t AppendStreamHexLines(std::string& Out, TStream& Stream, std::int64_t Limit);

}  // namespace quillmar::detail
