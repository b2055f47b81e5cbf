/*
 * Turns long double and currency values into TDecimal digit strings, rounds on those digits and
 * writes them in the layout a format type asks for. DecimalFromExtended and DecimalFromCurrency
 * produce the digits. AppendFloat then deals with NaN and infinity, picks the default precision,
 * rounds for "f" and "n", writes the sign and hands the magnitude to the scientific, general,
 * fixed or money writer. These writers share RoundDigits and DigitAt. AppendInteger also serves
 * integer and pointer output for the format code and writes exponents here.
 */
#include "FormatNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace quillmar::detail {

namespace {

// This is the number of significant digits kept from a long double. It is also the highest
// precision accepted and the count of integer digits above which fixed layout switches to general.
constexpr int kMaxDigits = 18;

// A value stripped down to no digits gets Exponent 0, so zero has one form.
void StripTrailingZeros(TDecimal& v) noexcept {
  while (v.Count > 0 && v.Digits[v.Count - 1] == '0') --v.Count;
  if (v.Count == 0) v.Exponent = 0;
}

// Positions before or after the stored digits read as '0'. For example, 0.5 (Digits "5", Exponent
// 0) with 3 decimals gives "0.500".
char DigitAt(const TDecimal& v, int i) noexcept { return (i >= 0 && i < v.Count) ? v.Digits[i] : '0'; }

// Magnitude in fixed notation, decimals digits after the separator.
void AppendFixedDigits(std::string& out, const TDecimal& v, int decimals, std::string_view group,
                       std::string_view point) {
  // Example: 1234567 has Exponent 7, and a separator goes before i=1 and i=4, giving "1,234,567".
  const int intDigits = std::max(v.Exponent, 0);
  if (intDigits == 0) out += '0';
  for (int i = 0; i < intDigits; ++i) {
    if (i > 0 && (intDigits - i) % 3 == 0) out += group;
    out += DigitAt(v, i);
  }
  if (decimals <= 0) return;
  out += point;
  // Digits after the point start at index Exponent. For 0.0012 (Digits "12", Exponent -2) with 4
  // decimals, indexes -2 to 1 give "0012".
  for (int k = 0; k < decimals; ++k) out += DigitAt(v, v.Exponent + k);
}

void AppendExponentDigits(std::string& out, int exponent, bool forceSign, int minDigits) {
  if (exponent < 0 || forceSign) out += exponent < 0 ? '-' : '+';
  AppendInteger(out, false, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 10, minDigits);
}

// Magnitude as "d.dddE+ddd" with digits significant digits.
void AppendScientific(std::string& out, TDecimal v, int digits, std::string_view point) {
  RoundDigits(v, digits);
  out += DigitAt(v, 0);
  if (digits > 1) {
    out += point;
    for (int i = 1; i < digits; ++i) out += DigitAt(v, i);
  }
  out += 'E';
  AppendExponentDigits(out, v.Count ? v.Exponent - 1 : 0, true, 3);
}

// Magnitude in the shorter notation, trailing zeros dropped.
void AppendGeneral(std::string& out, TDecimal v, int digits, std::string_view point) {
  RoundDigits(v, digits);
  if (v.Count == 0) {
    out += '0';
  } else if (v.Exponent > digits || v.Exponent < -4) {
    out += v.Digits[0];
    if (v.Count > 1) (out += point).append(v.Digits + 1, v.Count - 1);
    out += 'E';
    AppendExponentDigits(out, v.Exponent - 1, false, 1);
  } else {
    // The decimals are exactly the stored fraction digits: 12.5 (Count 3, Exponent 2) gives one
    // decimal.
    AppendFixedDigits(out, v, std::max(v.Count - v.Exponent, 0), {}, point);
  }
}

// Magnitude rounded to decimals, in general notation when the integer part
// needs more digits than a value carries.
void AppendFixedOrGeneral(std::string& out, TDecimal& v, int decimals, std::string_view group,
                          std::string_view point) {
  // If the digits were already rounded to this position, this changes nothing, because Count is
  // then within keep.
  RoundDigits(v, v.Exponent + decimals);
  // Example: 1E20 has Exponent 21 and is written in general form as "1E20", not as 21 integer
  // digits.
  if (v.Exponent > kMaxDigits) {
    AppendGeneral(out, v, kMaxDigits, point);
  } else {
    AppendFixedDigits(out, v, decimals, group, point);
  }
}

// In a pattern, "$" stands for CurrencyString, "1" for the number, and other characters are copied
// as they are. A code out of range uses pattern 0. For example, NegCurrFormat 1 with -1234.5 gives
// "-$1,234.50".
void AppendMoney(std::string& out, TDecimal& v, int decimals, const TFormatSettings& s) {
  static constexpr std::string_view kPositive[] = {"$1", "1$", "$ 1", "1 $"};
  static constexpr std::string_view kNegative[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                                                   "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
  RoundDigits(v, v.Exponent + decimals);
  // The sign counts only if a nonzero value is left after rounding, so -0.001 with 2 decimals is
  // written as positive.
  const bool negative = v.Negative && v.Count > 0;
  const int code = negative ? s.NegCurrFormat : s.CurrencyFormat;
  const std::string_view pattern = negative ? kNegative[(code >= 0 && code < 16) ? code : 0]
                                            : kPositive[(code >= 0 && code < 4) ? code : 0];
  for (const char c : pattern) {
    if (c == '$') out += s.CurrencyString;
    else if (c == '1') AppendFixedOrGeneral(out, v, decimals, s.ThousandSeparator, s.DecimalSeparator);
    else out += c;
  }
}

int OrDefault(int precision, int fallback) { return (precision < 0 || precision > kMaxDigits) ? fallback : precision; }

}  // namespace

TDecimal DecimalFromExtended(long double value) noexcept {
  TDecimal v;
  // signbit also sees the sign of -0.0. Since zero has Count 0, no "-" is written for it.
  v.Negative = std::signbit(value);
  if (std::isnan(value)) v.Kind = TDecimal::TKind::NaN;
  if (std::isinf(value)) v.Kind = TDecimal::TKind::Infinite;
  if (v.Kind != TDecimal::TKind::Finite) return v;
  char buf[64];
  const long double magnitude = std::fabs(value);
  const auto narrow = static_cast<double>(magnitude);
  // Most values come from doubles; their digits are the same, and ten times faster to get.
  const auto r = static_cast<long double>(narrow) == magnitude
                     ? std::to_chars(buf, buf + sizeof buf, narrow, std::chars_format::scientific, kMaxDigits - 1)
                     : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kMaxDigits - 1);
  // "d.ddddddddddddddddde+xx"
  v.Digits[0] = buf[0];
  // Copies the 17 digits after "d." into Digits[1..17].
  std::copy(buf + 2, buf + 1 + kMaxDigits, v.Digits + 1);
  v.Count = kMaxDigits;
  int exponent = 0;
  // The "e" is at index 19, after one digit, the point and 17 digits.
  const char* e = buf + 2 + kMaxDigits;  // after 'e'
  // A leading "+" is skipped; from_chars reads a "-" itself.
  std::from_chars(*e == '+' ? e + 1 : e, r.ptr, exponent);
  // d.ddd×10^e equals 0.dddd×10^(e+1). For example, 1234.5 is written "1.2345…e+03" and gets
  // Exponent 4.
  v.Exponent = exponent + 1;
  StripTrailingZeros(v);
  return v;
}

// The argument counts ten-thousandths, so Exponent = Count - 4 puts the point four digits from the
// right: 12345 gives Count 5 and Exponent 1, which is 1.2345.
TDecimal DecimalFromCurrency(std::int64_t tenThousandths) noexcept {
  TDecimal v;
  v.Negative = tenThousandths < 0;
  const std::uint64_t magnitude = v.Negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
  const auto r = std::to_chars(v.Digits, v.Digits + sizeof v.Digits, magnitude);
  v.Count = static_cast<int>(r.ptr - v.Digits);
  v.Exponent = v.Count - 4;
  StripTrailingZeros(v);
  return v;
}

// keep counts digits from the first significant one; a negative keep means the rounding position
// lies above the value, which becomes zero. For example, 0.006 rounded to 2 decimals has keep 0,
// rounds up and becomes Digits "1" with Exponent -1, which is 0.01.
void RoundDigits(TDecimal& v, int keep) noexcept {
  if (keep >= v.Count) return;
  if (keep < 0) {
    v.Count = 0;
    v.Exponent = 0;
    return;
  }
  const bool up = v.Digits[keep] >= '5';  // the digits are exact, so '5' is a tie or more
  v.Count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && v.Digits[i] == '9') --i;
    if (i < 0) {
      v.Digits[0] = '1';
      v.Count = 1;
      ++v.Exponent;
    } else {
      ++v.Digits[i];
      v.Count = i + 1;
    }
  }
  StripTrailingZeros(v);
}

void AppendFloat(std::string& out, char type, TDecimal v, int precision, const TFormatSettings& s) {
  if (v.Kind != TDecimal::TKind::Finite) {
    out += v.Kind == TDecimal::TKind::NaN ? "NAN" : (v.Negative ? "-INF" : "INF");
    return;
  }
  // For "e" and "g", the default is 15 significant digits and the minimum is 1. For "f" and "n",
  // the default is 2 decimals.
  const int significant = std::max(OrDefault(precision, 15), 1);
  const int decimals = OrDefault(precision, 2);
  // Rounding before the sign is written means a value that rounds to zero gets no "-": -0.004 with
  // "%.2f" gives "0.00".
  if (type == 'f' || type == 'n') RoundDigits(v, v.Exponent + decimals);
  // A value that rounds to zero shows no sign; money places its own.
  if (type != 'm' && v.Negative && v.Count > 0) out += '-';
  switch (type) {
    case 'e': AppendScientific(out, v, significant, s.DecimalSeparator); break;
    case 'g': AppendGeneral(out, v, significant, s.DecimalSeparator); break;
    case 'f': AppendFixedOrGeneral(out, v, decimals, {}, s.DecimalSeparator); break;
    case 'n': AppendFixedOrGeneral(out, v, decimals, s.ThousandSeparator, s.DecimalSeparator); break;
    case 'm': AppendMoney(out, v, OrDefault(precision, std::clamp(s.CurrencyDecimals, 0, kMaxDigits)), s); break;
    default: break;
  }
}

// The 24-byte buffer holds the 20 decimal digits of 2^64-1. Lowercase hex digits are made
// uppercase. minDigits counts digits only, not the "-".
void AppendInteger(std::string& out, bool negative, std::uint64_t magnitude, int base, int minDigits) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, base);
  const auto n = static_cast<int>(r.ptr - buf);
  if (negative) out += '-';
  if (minDigits > n) out.append(static_cast<std::size_t>(minDigits - n), '0');
  for (const char* p = buf; p != r.ptr; ++p) out += (*p >= 'a') ? static_cast<char>(*p - 'a' + 'A') : *p;
}

}  // namespace quillmar::detail
