#include "Lookup3.h"

namespace quillmar::detail {

namespace {

constexpr std::uint32_t Rot(std::uint32_t x, int k) noexcept { return (x << k) | (x >> (32 - k)); }

void Mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) noexcept {
  a -= c; a ^= Rot(c, 4);  c += b;
  b -= a; b ^= Rot(a, 6);  a += c;
  c -= b; c ^= Rot(b, 8);  b += a;
  a -= c; a ^= Rot(c, 16); c += b;
  b -= a; b ^= Rot(a, 19); a += c;
  c -= b; c ^= Rot(b, 4);  b += a;
}

void Final(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) noexcept {
  c ^= b; c -= Rot(b, 14);
  a ^= c; a -= Rot(c, 11);
  b ^= a; b -= Rot(a, 25);
  c ^= b; c -= Rot(b, 16);
  a ^= c; a -= Rot(c, 4);
  b ^= a; b -= Rot(a, 14);
  c ^= b; c -= Rot(b, 24);
}

// Up to four bytes as a little-endian word; missing high bytes count as zero.
std::uint32_t Word(const unsigned char* k, std::size_t n) noexcept {
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < n && i < 4; ++i) w |= std::uint32_t(k[i]) << (8 * i);
  return w;
}

}  // namespace

std::uint32_t HashLittle(const void* Key, std::size_t Length, std::uint32_t InitVal) noexcept {
  const auto* k = static_cast<const unsigned char*>(Key);
  std::uint32_t a, b, c;
  a = b = c = 0xDEADBEEFu + static_cast<std::uint32_t>(Length) + InitVal;

  while (Length > 12) {
    a += Word(k, 4);
    b += Word(k + 4, 4);
    c += Word(k + 8, 4);
    Mix(a, b, c);
    Length -= 12;
    k += 12;
  }
  // The last block (1 to 12 bytes) skips Mix and goes through Final; an empty
  // tail means the key ended on a block boundary or was empty.
  if (Length == 0) return c;
  a += Word(k, Length);
  if (Length > 4) b += Word(k + 4, Length - 4);
  if (Length > 8) c += Word(k + 8, Length - 8);
  Final(a, b, c);
  return c;
}

}  // namespace quillmar::detail
