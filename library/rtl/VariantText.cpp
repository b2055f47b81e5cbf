/*
 * Turns Variant values and type codes into text, and builds the type-cast and overflow error
 * messages from those type texts. Callers resolve a by-reference Variant with Deref and pass it to
 * TextOf for the formatting of each type. VarToStr throws on a value that has no text, while
 * TryVarToStr returns false. Numbers and dates are formatted with the given settings.
 */
#include "VariantInternal.h"

#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>

#include <charconv>
#include <iterator>

namespace quillmar {
namespace {

constexpr std::string_view kLowTypeNames[] = {
    "Empty",  "Null",     "Smallint", "Integer", "Single", "Double",   "Currency", "Date",
    "OleStr", "Dispatch", "Error",    "Boolean", "Variant", "Unknown", "Decimal",  "",
    "ShortInt", "Byte",   "Word",     "LongWord", "Int64", "UInt64"};

// A code inside the table with a non-empty entry takes that name. The empty slot and codes past
// the table go on to the switch. Any other code becomes "$" and four upper-case hex digits, so
// 0x123 reads "$0123".
std::string BaseTypeName(TVarType t) {
  if (t < std::size(kLowTypeNames) && !kLowTypeNames[t].empty()) {
    return std::string(kLowTypeNames[t]);
  }
  switch (t) {
    case varRecord: return "Record";
    case varStrArg: return "StrArg";
    case varObject: return "Object";
    case varUStrArg: return "UStrArg";
    case varString: return "String";
    case varAny: return "Any";
    case varUString: return "UString";
    default: break;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "$";
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(kHex[(t >> shift) & 0xF]);
  return text;
}

// A Single reads as the shortest decimal that converts back to it, so 0.1f
// shows as 0.1 rather than as the 15 digits of its binary value.
double SingleAsDecimal(float value) {
  char buf[32];
  // to_chars with no precision gives the shortest text that reads back as the same float. Parsing
  // that text as a double gives the double nearest to that decimal.
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  double widened = value;
  std::from_chars(buf, res.ptr, widened);
  return widened;
}

std::string CurrencyText(Currency value, const TFormatSettings& settings) {
  const bool negative = value.Value < 0;
  const auto bits = static_cast<std::uint64_t>(value.Value);
  // Value counts ten-thousandths. The magnitude is negated in unsigned arithmetic, so the most
  // negative Value does not overflow.
  const std::uint64_t magnitude = negative ? 0 - bits : bits;
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 10000);
  unsigned frac = static_cast<unsigned>(magnitude % 10000);
  // Trailing zeros of the fraction are dropped and leading zeros padded back. -12500 gives "-1.25"
  // (2500 becomes 25, with 2 digits), and 5 gives "0.0005". A whole amount gets no separator.
  if (frac != 0) {
    int digits = 4;
    while (frac % 10 == 0) {
      frac /= 10;
      --digits;
    }
    std::string decimals = std::to_string(frac);
    text += settings.DecimalSeparator;
    text.append(static_cast<std::size_t>(digits) - decimals.size(), '0');
    text += decimals;
  }
  return text;
}

// The text of a held value, or false when the type has none; null has the
// empty text only when nullAsEmpty is set.
bool TextOf(const Variant& v, std::string& out, const TFormatSettings& settings, bool nullAsEmpty) {
  const TVarType t = v.VType();
  if (detail::IsStringType(t)) {
    out = VariantAccess::Str(v);
    return true;
  }
  switch (t) {
    case varEmpty: out.clear(); return true;
    case varNull:
      if (!nullAsEmpty) return false;
      out.clear();
      return true;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
      out = std::to_string(VariantAccess::I(v));
      return true;
    // UInt64 reads the same bits as unsigned, so values above the int64 range do not print as
    // negative.
    case varUInt64: out = std::to_string(VariantAccess::U(v)); return true;
    case varSingle:
      out = Format("%g", {SingleAsDecimal(VariantAccess::S(v))}, settings);
      return true;
    case varDouble: out = Format("%g", {VariantAccess::D(v)}, settings); return true;
    case varCurrency: out = CurrencyText(Currency(VariantAccess::I(v)), settings); return true;
    case varDate: out = FormatDateTime("c", TDateTime(VariantAccess::D(v)), settings); return true;
    case varBoolean: out = VariantAccess::B(v) ? "True" : "False"; return true;
    default: return false;  // error codes, interfaces, arrays, unresolved references
  }
}

}  // namespace

namespace detail {

void ThrowTypeCast(TVarType From, TVarType To) {
  throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(From) +
                              ") into type (" + VarTypeAsText(To) + ")");
}

void ThrowOverflow(TVarType From, TVarType To) {
  throw EVariantOverflowError("Overflow while converting variant of type (" + VarTypeAsText(From) +
                              ") into type (" + VarTypeAsText(To) + ")");
}

}  // namespace detail

std::string VarTypeAsText(TVarType VarType) {
  std::string text = BaseTypeName(VarType & varTypeMask);
  // The flag bits are masked off before naming. "ByRef " is inserted last so that it leads, as in
  // "ByRef Array of Integer".
  if (VarType & varArray) text.insert(0, "Array of ");
  if (VarType & varByRef) text.insert(0, "ByRef ");
  return text;
}

std::string VarToStr(const Variant& V) { return VarToStr(V, FormatSettings()); }

std::string VarToStr(const Variant& V, const TFormatSettings& Settings) {
  const Variant& v = V.Deref();
  std::string text;
  // Here null converts to empty text. Any other type without text throws, naming the dereferenced
  // type.
  if (!TextOf(v, text, Settings, true)) detail::ThrowTypeCast(v.VType(), varString);
  return text;
}

bool TryVarToStr(const Variant& V, std::string& Text, const TFormatSettings& Settings) {
  std::string text;
  try {
    // Unlike VarToStr, null counts as failure. Text is assigned only on success, so on false it
    // keeps its earlier value.
    if (!TextOf(V.Deref(), text, Settings, false)) return false;
  } catch (const EConvertError&) {
    return false;  // a date outside the calendar
  }
  Text = std::move(text);
  return true;
}

}  // namespace quillmar
