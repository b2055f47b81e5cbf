// Quillmar runtime layer: the small value types shared by every unit.
//
// Each type is distinct so that overload resolution picks the right send
// without casts: a TDateTime is not a double, a Currency is not an int64_t,
// a TColor is not an int.
#pragma once

#include <compare>
#include <cstdint>

namespace quillmar {

// A point in time as days since 30 December 1899 (the whole part) and the
// time of day (the fraction).
struct TDateTime {
  double Value = 0.0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double value) : Value(value) {}
  friend constexpr auto operator<=>(TDateTime, TDateTime) = default;
};

// Milliseconds since midnight, then the day number with 1 January of year 1
// as day 1 (30 December 1899 is day 693594).
struct TTimeStamp {
  std::int32_t Time = 0;
  std::int32_t Date = 0;
  friend constexpr bool operator==(TTimeStamp, TTimeStamp) = default;
};

// Money as a 64-bit count of ten-thousandths of the unit.
struct Currency {
  std::int64_t Value = 0;

  constexpr Currency() = default;
  constexpr explicit Currency(std::int64_t tenThousandths) : Value(tenThousandths) {}
  static constexpr Currency FromUnits(std::int64_t units) { return Currency(units * 10000); }
  friend constexpr auto operator<=>(Currency, Currency) = default;
};

// 0x00BBGGRR; a value with the top byte 0xFF names a system colour. An
// unscoped enum so it converts to int for arithmetic but never from one.
enum TColor : std::int32_t {};

// A mouse cursor shape: 0 the default, the stock shapes negative (crArrow
// and the others are in quillmar/rtl/Controls.h).
enum TCursor : std::int32_t {};

// 0xAARRGGBB.
using TAlphaColor = std::uint32_t;

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend constexpr bool operator==(TPoint, TPoint) = default;
};

// Two 16-bit coordinates; packed in one 32-bit value with x in the low half.
struct TSmallPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;

  static constexpr TSmallPoint FromPacked(std::int32_t packed) {
    return {static_cast<std::int16_t>(packed & 0xFFFF),
            static_cast<std::int16_t>((static_cast<std::uint32_t>(packed) >> 16) & 0xFFFF)};
  }
  friend constexpr bool operator==(TSmallPoint, TSmallPoint) = default;
};

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace quillmar
