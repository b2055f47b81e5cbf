/*
 * Converts a Variant to a target type tag. The source is first normalised into a Number (signed,
 * unsigned, floating or money in ten-thousandths); strings are parsed as an integer first and then
 * as a float using the configured decimal separator. The Number is then rounded and range-checked
 * for the target. Integer targets take their bounds from kIntRanges and round half to even. Money
 * scales by 10000, and single precision is checked against FLT_MAX. Unconvertible sources raise
 * ThrowTypeCast, out-of-range values raise ThrowOverflow, and each As* accessor routes through
 * VarAsType.
 */
#include "VariantInternal.h"

#include <quillmar/rtl/Convert.h>
#include <quillmar/rtl/FormatSettings.h>
#include <quillmar/rtl/StrUtils.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace quillmar {
namespace {

// A source value on its way to a numeric, Boolean, money or date type.
struct Number {
  enum Kind { kInt, kUInt, kFloat, kMoney } kind = kInt;
  std::int64_t i = 0;   // kInt, and kMoney in ten-thousandths
  std::uint64_t u = 0;  // kUInt
  double d = 0;         // kFloat
};

bool ParseFloat(std::string text, double& value) {
  // Only the first separator is rewritten to '.', so with "," the text "1,5" parses as 1.5.
  const std::string& sep = FormatSettings().DecimalSeparator;
  if (!sep.empty() && sep != ".") {
    const auto at = text.find(sep);
    // Rebuilt rather than replace()d: g++ 12 warns falsely on replace here.
    if (at != std::string::npos) text = text.substr(0, at) + "." + text.substr(at + sep.size());
  }
  std::string_view view = text;
  // std::from_chars rejects a leading '+', so it is stripped here, and "+-1" is refused so that
  // two signs cannot pass.
  if (!view.empty() && view.front() == '+') {
    view.remove_prefix(1);
    if (!view.empty() && view.front() == '-') return false;
  }
  const auto res = std::from_chars(view.data(), view.data() + view.size(), value);
  // The whole text must be consumed, and from_chars skips no whitespace, so "1.5x" and " 1.5" both
  // fail.
  return res.ec == std::errc() && res.ptr == view.data() + view.size();
}

Number ParseNumber(const std::string& text, TVarType from, TVarType to) {
  Number n;
  // Trying the integer form first keeps "12" exact instead of turning it into a double.
  if (TryStrToInt64(text, n.i)) return n;
  if (ParseFloat(text, n.d)) {
    n.kind = Number::kFloat;
    return n;
  }
  detail::ThrowTypeCast(from, to);
}

Number ToNumber(const Variant& v, TVarType to) {
  Number n;
  const TVarType t = v.VType();
  switch (t) {
    // Empty converts as integer zero.
    case varEmpty: return n;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
      n.i = VariantAccess::I(v);
      return n;
    case varUInt64: n.kind = Number::kUInt; n.u = VariantAccess::U(v); return n;
    case varSingle: n.kind = Number::kFloat; n.d = VariantAccess::S(v); return n;
    case varDouble: case varDate: n.kind = Number::kFloat; n.d = VariantAccess::D(v); return n;
    case varCurrency: n.kind = Number::kMoney; n.i = VariantAccess::I(v); return n;
    case varBoolean: n.i = VariantAccess::B(v) ? 1 : 0; return n;
    default: break;
  }
  if (detail::IsStringType(t)) return ParseNumber(VariantAccess::Str(v), t, to);
  detail::ThrowTypeCast(t, to);
}

// Money rounded to whole units, half to even.
std::int64_t RoundMoney(std::int64_t tenThousandths) {
  // Division truncates toward zero. 25000 gives q=2, r=5000, and even q stays 2; 35000 becomes 4;
  // -15000 gives q=-1, r=-5000, and odd q moves to -2.
  std::int64_t q = tenThousandths / 10000;
  const std::int64_t r = tenThousandths % 10000;
  const std::int64_t sign = r < 0 ? -1 : 1;
  const std::int64_t half = r * sign;
  if (half > 5000 || (half == 5000 && (q % 2) != 0)) q += sign;
  return q;
}

// The value as an integer within lo..hi; false when it does not fit.
bool ToInteger(const Number& n, long double lo, long double hi, std::int64_t& i, std::uint64_t& u) {
  long double x = 0;
  switch (n.kind) {
    case Number::kInt: x = static_cast<long double>(n.i); break;
    case Number::kUInt: x = static_cast<long double>(n.u); break;
    case Number::kMoney: x = static_cast<long double>(RoundMoney(n.i)); break;
    case Number::kFloat:
      if (!std::isfinite(n.d)) return false;
      // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
      x = std::nearbyintl(static_cast<long double>(n.d));  // default rounding: half to even
      break;
  }
  // For varByte, 255.4 rounds to 255 and fits, while 255.6 rounds to 256 and fails, which the
  // caller reports as overflow.
  if (x < lo || x > hi) return false;
  // long double holds every 64-bit integer exactly.
  if (x < 0) {
    // Negative values go through int64 because converting a negative floating value straight to
    // uint64 is undefined. Unsigned targets have lo 0, so they never reach this branch.
    i = static_cast<std::int64_t>(x);
    u = static_cast<std::uint64_t>(i);
  } else {
    u = static_cast<std::uint64_t>(x);
    i = static_cast<std::int64_t>(u);
  }
  return true;
}

double ToDouble(const Number& n) {
  switch (n.kind) {
    case Number::kInt: return static_cast<double>(n.i);
    case Number::kUInt: return static_cast<double>(n.u);
    // Ten-thousandths are divided in long double before narrowing to double.
    case Number::kMoney: return static_cast<double>(static_cast<long double>(n.i) / 10000.0L);
    case Number::kFloat: break;
  }
  return n.d;
}

bool ToMoney(const Number& n, std::int64_t& value) {
  // kMaxUnits is the largest whole amount that can be scaled by 10000 without overflowing int64.
  constexpr std::int64_t kMaxUnits = std::numeric_limits<std::int64_t>::max() / 10000;
  switch (n.kind) {
    case Number::kMoney: value = n.i; return true;
    case Number::kInt:
      if (n.i > kMaxUnits || n.i < -kMaxUnits) return false;
      value = n.i * 10000;
      return true;
    case Number::kUInt:
      if (n.u > static_cast<std::uint64_t>(kMaxUnits)) return false;
      value = static_cast<std::int64_t>(n.u) * 10000;
      return true;
    case Number::kFloat: break;
  }
  // 1.23456 scales to 12345.6 and rounds to 12346 ten-thousandths.
  const long double x = static_cast<long double>(n.d) * 10000.0L;
  if (!std::isfinite(x)) return false;
  const long double r = std::nearbyintl(x);  // half to even
  if (r < -9223372036854775808.0L || r > 9223372036854775807.0L) return false;
  value = static_cast<std::int64_t>(r);
  return true;
}

struct IntRange {
  TVarType type;
  long double lo, hi;
};

constexpr IntRange kIntRanges[] = {
    {varShortInt, -128.0L, 127.0L},
    {varByte, 0.0L, 255.0L},
    {varSmallint, -32768.0L, 32767.0L},
    {varWord, 0.0L, 65535.0L},
    {varInteger, -2147483648.0L, 2147483647.0L},
    {varLongWord, 0.0L, 4294967295.0L},
    {varInt64, -9223372036854775808.0L, 9223372036854775807.0L},
    {varUInt64, 0.0L, 18446744073709551615.0L},
};

// The value was already range-checked for the type, so these casts keep it. Signed targets read i
// and unsigned targets read u.
Variant IntegerOfType(TVarType type, std::int64_t i, std::uint64_t u) {
  switch (type) {
    case varShortInt: return Variant(static_cast<std::int8_t>(i));
    case varByte: return Variant(static_cast<std::uint8_t>(u));
    case varSmallint: return Variant(static_cast<std::int16_t>(i));
    case varWord: return Variant(static_cast<std::uint16_t>(u));
    case varInteger: return Variant(static_cast<std::int32_t>(i));
    case varLongWord: return Variant(static_cast<std::uint32_t>(u));
    case varInt64: return Variant(static_cast<long long>(i));
    default: return Variant(static_cast<unsigned long long>(u));
  }
}

Variant ToBoolean(const Variant& v) {
  const TVarType t = v.VType();
  if (detail::IsStringType(t)) {
    const std::string& s = VariantAccess::Str(v);
    // "True" and "False" match case-insensitively. Other strings must be numeric: "0" gives false,
    // "2.5" gives true, and anything else throws.
    if (SameText(s, "True")) return Variant(true);
    if (SameText(s, "False")) return Variant(false);
  }
  const Number n = ToNumber(v, varBoolean);
  switch (n.kind) {
    case Number::kUInt: return Variant(n.u != 0);
    case Number::kFloat: return Variant(n.d != 0);
    default: return Variant(n.i != 0);
  }
}

}  // namespace

Variant VarAsType(const Variant& V, TVarType VarType) {
  const Variant& v = V.Deref();
  const TVarType from = v.VType();
  // A value of the same type, or any value converted to varVariant, returns unchanged after Deref.
  if (from == VarType || VarType == varVariant) return v;
  if (VarType == varEmpty) return Unassigned();
  if (VarType == varNull) return Null();
  // Null, arrays and by-reference values reach this point only for targets other than empty, null
  // and variant, and are refused.
  if (from == varNull || (from & (varArray | varByRef))) detail::ThrowTypeCast(from, VarType);
  // Any other source becomes text through VarToStr and is then given the requested string tag.
  if (detail::IsStringType(VarType)) return Variant::FromString(VarToStr(v), VarType);
  if (VarType == varBoolean) return ToBoolean(v);
  for (const IntRange& r : kIntRanges) {
    if (r.type != VarType) continue;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    if (!ToInteger(ToNumber(v, VarType), r.lo, r.hi, i, u)) detail::ThrowOverflow(from, VarType);
    return IntegerOfType(VarType, i, u);
  }
  switch (VarType) {
    case varDouble: return Variant(ToDouble(ToNumber(v, VarType)));
    case varDate: return Variant(TDateTime(ToDouble(ToNumber(v, VarType))));
    case varSingle: {
      const double d = ToDouble(ToNumber(v, VarType));
      // Infinities pass through unchanged; only finite values beyond FLT_MAX overflow, and smaller
      // values just lose precision.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) detail::ThrowOverflow(from, VarType);
      return Variant(static_cast<float>(d));
    }
    case varCurrency: {
      std::int64_t money = 0;
      if (!ToMoney(ToNumber(v, VarType), money)) detail::ThrowOverflow(from, VarType);
      return Variant(Currency(money));
    }
    default: detail::ThrowTypeCast(from, VarType);
  }
}

std::int64_t Variant::AsInt64() const { return VariantAccess::I(VarAsType(*this, varInt64)); }
std::uint64_t Variant::AsUInt64() const { return VariantAccess::U(VarAsType(*this, varUInt64)); }
std::int32_t Variant::AsInteger() const {
  // The varInteger conversion has already checked the range, so this cast keeps the value.
  return static_cast<std::int32_t>(VariantAccess::I(VarAsType(*this, varInteger)));
}
double Variant::AsDouble() const { return VariantAccess::D(VarAsType(*this, varDouble)); }
bool Variant::AsBoolean() const { return VariantAccess::B(VarAsType(*this, varBoolean)); }
Currency Variant::AsCurrency() const {
  return Currency(VariantAccess::I(VarAsType(*this, varCurrency)));
}
TDateTime Variant::AsDateTime() const {
  return TDateTime(VariantAccess::D(VarAsType(*this, varDate)));
}
std::string Variant::AsString() const { return VarToStr(*this); }

}  // namespace quillmar
