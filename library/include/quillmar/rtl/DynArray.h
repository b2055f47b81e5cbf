// Quillmar runtime layer: a Boolean array as its bytes.
//
// The Boolean of the wire format is one byte in which any non-zero value
// means True. Storage written by other code (a file, a packet, a C struct)
// may hold 2 or 255 there; reading such a byte through a C++ bool is
// undefined, so TBooleanDynArray reads the bytes themselves:
//
//   std::vector<std::uint8_t> raw = {0, 1, 2};
//   Quillmar->SendDynArray("Flags", TBooleanDynArray(raw));  // False True True
//
// A view: it never owns the bytes, which must outlive it. The constructor is
// explicit so that bytes are never taken for Booleans by accident.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmar {

class TBooleanDynArray {
 public:
  constexpr TBooleanDynArray() noexcept = default;
  constexpr explicit TBooleanDynArray(std::span<const std::uint8_t> Bytes) noexcept
      : FBytes(Bytes) {}

  constexpr std::size_t size() const noexcept { return FBytes.size(); }
  constexpr bool empty() const noexcept { return FBytes.empty(); }
  // Element Index: true for any non-zero byte. Index must be below size().
  constexpr bool operator[](std::size_t Index) const noexcept { return FBytes[Index] != 0; }
  constexpr std::span<const std::uint8_t> Bytes() const noexcept { return FBytes; }

 private:
  std::span<const std::uint8_t> FBytes;
};

}  // namespace quillmar
