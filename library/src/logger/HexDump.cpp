/*
 * Renders bytes as hex-dump lines of eight bytes each: a hex offset, the bytes' hex digits, and a
 * character column where codes below 32 show as dots and bytes 128 to 255 as U+0080 to U+00FF in
 * UTF-8. AppendHexLines aligns lines on multiples of eight from an absolute position, so a partial
 * first line leaves its leading slots blank. AppendStreamHexLines feeds it from a stream in blocks
 * and then puts the stream back where it started.
 */
#include "HexDump.h"

#include <quillmar/rtl/Streams.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quillmar::detail {
namespace {

// One byte's two hex digits and its character field as UTF-8 (1 or 2 bytes).
struct TByteText {
  char Hex[2];
  std::uint8_t CharLength;
  char Char[2];
};

constexpr std::array<TByteText, 256> kByteTexts = [] {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<TByteText, 256> table{};
  for (int b = 0; b < 256; ++b) {
    TByteText& t = table[b];
    t.Hex[0] = digits[b >> 4];
    t.Hex[1] = digits[b & 15];
    if (b < 32) {
      t.CharLength = 1;
      t.Char[0] = '.';
    } else if (b < 128) {
      t.CharLength = 1;
      t.Char[0] = static_cast<char>(b);
    } else {
      t.CharLength = 2;
      t.Char[0] = static_cast<char>(0xC0 | (b >> 6));
      t.Char[1] = static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return table;
}();

// Offset (8 digits until 4 GiB) + ": " + 24 + " | " + 8 characters of up
// to 2 bytes + CR LF.
constexpr std::size_t kMaxLine = 16 + 2 + 24 + 3 + 16 + 2;

// At least eight hex digits, growing to sixteen only as the offset needs: 0x1234 gives 00001234,
// and 0x100000000 gives nine digits.
char* PutOffset(char* p, std::uint64_t Offset) {
  constexpr char digits[] = "0123456789ABCDEF";
  int count = 8;
  while (count < 16 && (Offset >> (4 * count)) != 0) ++count;
  for (int k = count - 1; k >= 0; --k) *p++ = digits[(Offset >> (4 * k)) & 15];
  *p++ = ':';
  *p++ = ' ';
  return p;
}

// One line: the bytes fill slots First.. of the line at Offset.
char* PutLine(char* p, std::uint64_t Offset, std::size_t First, const std::uint8_t* Bytes,
              std::size_t Count) {
  p = PutOffset(p, Offset);
  char* hex = p;
  // The hex field starts as 24 blanks, three per slot, so the empty slots of a partial line stay
  // blank and the columns line up.
  std::fill(hex, hex + 24, ' ');
  for (std::size_t k = 0; k < Count; ++k) {
    const TByteText& t = kByteTexts[Bytes[k]];
    hex[3 * (First + k)] = t.Hex[0];
    hex[3 * (First + k) + 1] = t.Hex[1];
  }
  p += 24;
  *p++ = ' ';
  *p++ = '|';
  *p++ = ' ';
  // One space pads each empty leading slot of the character column; a short last line simply ends
  // early.
  p = std::fill_n(p, First, ' ');
  for (std::size_t k = 0; k < Count; ++k) {
    const TByteText& t = kByteTexts[Bytes[k]];
    *p++ = t.Char[0];
    if (t.CharLength == 2) *p++ = t.Char[1];
  }
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

}  // namespace

void AppendHexLines(std::string& Out, std::uint64_t Position, std::span<const std::uint8_t> Bytes) {
  if (Bytes.empty()) return;
  // Position 13 with 5 bytes gives first 5 and two lines: offset 8 with slots 5..7 filled, then
  // offset 16 with 2 bytes.
  const std::size_t first = Position % 8;
  const std::size_t lines = (first + Bytes.size() + 7) / 8;
  const std::size_t start = Out.size();
  // Sized for the widest possible lines, then filled by pointer and shrunk to what was written.
  Out.resize(start + lines * kMaxLine);
  char* p = Out.data() + start;
  std::uint64_t offset = Position - first;
  std::size_t slot = first, done = 0;
  while (done < Bytes.size()) {
    const std::size_t count = std::min(8 - slot, Bytes.size() - done);
    p = PutLine(p, offset, slot, Bytes.data() + done, count);
    done += count;
    offset += 8;
    slot = 0;
  }
  Out.resize(static_cast<std::size_t>(p - Out.data()));
}

std::int64_t AppendStreamHexLines(std::string& Out, TStream& Stream, std::int64_t Limit) {
  const std::int64_t start = Stream.Position();
  const std::int64_t available = std::max<std::int64_t>(Stream.Size() - start, 0);
  const std::int64_t wanted = Limit > 0 ? std::min(available, Limit) : available;
  Out.reserve(Out.size() + static_cast<std::size_t>(wanted / 8 + 2) * kMaxLine);
  // Blocks end on a multiple of 8, so no line is split between two of them.
  constexpr std::size_t kBlock = 64 * 1024;
  // No larger than the dump needs, and a multiple of 8.
  const auto blockSize = static_cast<std::size_t>(
      std::min<std::int64_t>(kBlock, (wanted + 15) / 8 * 8));
  std::vector<std::uint8_t> block(blockSize);
  std::int64_t position = start, done = 0;
  while (done < wanted) {
    // Leaving out position % 8 makes every block end on a multiple of eight; after an unaligned
    // start the first block is short and later ones are full.
    const std::size_t room = blockSize - static_cast<std::size_t>(position % 8);
    const auto ask = static_cast<std::size_t>(std::min<std::int64_t>(room, wanted - done));
    std::size_t got = 0;
    while (got < ask) {
      const std::size_t n = Stream.Read(block.data() + got, ask - got);
      if (n == 0) break;
      got += n;
    }
    AppendHexLines(Out, static_cast<std::uint64_t>(position), std::span(block.data(), got));
    position += static_cast<std::int64_t>(got);
    done += static_cast<std::int64_t>(got);
    // A short read ends the dump, but the bytes already read are still shown.
    if (got < ask) break;
  }
  // The position is restored, so the caller sees the stream unmoved.
  Stream.SetPosition(start);
  // The bytes beyond the limit, counted from the sizes rather than from what the reads returned; 0
  // when everything available was wanted.
  return available - wanted;
}

}  // namespace quillmar::detail
