// Looking at eight bytes of text at once.
//
// Packets and JSON lines are mostly runs of ordinary bytes; testing a word
// for the few bytes that matter skips such runs far faster than a test per
// byte. Each mask has the high bit set in the bytes that match; the lowest
// set bit is exact (higher ones may be false), so the first match is at
// FirstByte(mask) on a little-endian machine.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace quillmar {

static_assert(std::endian::native == std::endian::little, "words are read little-endian");

inline constexpr std::uint64_t kByteOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kByteHighs = 0x8080808080808080u;

inline std::uint64_t LoadWord(const char* At) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, At, sizeof(word));
  return word;
}

// Bytes below Limit (at most 0x80).
constexpr std::uint64_t BytesBelow(std::uint64_t Word, std::uint8_t Limit) noexcept {
  return (Word - kByteOnes * Limit) & ~Word & kByteHighs;
}

constexpr std::uint64_t BytesEqual(std::uint64_t Word, char C) noexcept {
  return BytesBelow(Word ^ (kByteOnes * static_cast<std::uint8_t>(C)), 1);
}

constexpr std::uint64_t BytesAbove7F(std::uint64_t Word) noexcept { return Word & kByteHighs; }

constexpr unsigned FirstByte(std::uint64_t Mask) noexcept {
  return static_cast<unsigned>(std::countr_zero(Mask)) / 8;
}

}  // namespace quillmar
