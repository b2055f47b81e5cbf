// Number text for the format language: values as decimal digit strings,
// rounded on those digits and laid out by specifier.
#pragma once

#include <quillmar/rtl/FormatSettings.h>

#include <cstdint>
#include <string>

namespace quillmar::detail {

// A finite value is 0.D1D2...Dn × 10^Exponent with no trailing zero digits;
// Count 0 is zero.
struct TDecimal {
  enum class TKind : std::uint8_t { Finite, Infinite, NaN };
  TKind Kind = TKind::Finite;
  bool Negative = false;
  int Count = 0;
  int Exponent = 0;
  char Digits[24] = {};
};

// 18 significant digits, correctly rounded by std::to_chars.
TDecimal DecimalFromExtended(long double value) noexcept;
// Exact: every digit of the count of ten-thousandths.
TDecimal DecimalFromCurrency(std::int64_t tenThousandths) noexcept;

// Keeps the first keep digits, rounding half away from zero on the next.
void RoundDigits(TDecimal& value, int keep) noexcept;

// Appends value as type ('e', 'f', 'g', 'n' or 'm') with precision
// (negative: none given; the defaults and the above-18 rule are applied here).
void AppendFloat(std::string& out, char type, TDecimal value, int precision, const TFormatSettings& settings);

// Appends an optional "-" and the magnitude in base 10 or 16 (upper case),
// zero-padded to minDigits.
void AppendInteger(std::string& out, bool negative, std::uint64_t magnitude, int base, int minDigits);

}  // namespace quillmar::detail
