// Quillmar runtime layer: text from a format string and a list of values.
// (Examples with the United States settings.)
//
//   Format("%d items of %s", {3, name})            -> "3 items of apples"
//   Format("%-8s|%6.2f|%.*n", {"id", 2.5, 1, 1234567.891}) -> "id      |  2.50|1,234,567.9"
//
// A specifier is "%", an optional argument index and ":" (0-based; later
// specifiers go on from there), an optional "-" (pad on the right), an
// optional width, an optional "." and precision, and a type letter in either
// case. Index, width and precision may be "*", taken from the next argument
// (an integer; a negative width pads on the right). "%%" gives "%". Widths
// pad with blanks and, like "%s" precisions, count UTF-16 code units, so a
// character outside the Basic Multilingual Plane counts two; a precision
// never cuts such a character in half.
//
//   d  integer, signed decimal; precision = minimum number of digits
//   u  integer, unsigned decimal (a negative value shows its two's complement)
//   x  integer, upper-case hexadecimal without leading zeros; precision as d
//   e  floating/Currency, scientific: "-1.23450000000000E+003"; precision =
//      significant digits, default 15
//   f  floating/Currency, fixed; precision = decimals, default 2
//   g  floating/Currency, the shorter of fixed and scientific, trailing zeros
//      dropped ("1234.5", "1E20", "1.5E-7"); precision = significant digits,
//      default 15
//   n  as f, the integer part grouped in threes with ThousandSeparator
//   m  money: CurrencyDecimals decimals, grouped, symbol and sign placed by
//      CurrencyFormat / NegCurrFormat
//   s  string, character, or bool ("True"/"False"); precision = maximum length
//   p  pointer: upper-case hexadecimal, at least eight digits
//
// Floating values: a precision above 18 (or a negative one from "*") counts as
// absent; a precision of 0 for e and g means 1 significant digit. Values are
// taken to 18 significant digits (std::to_chars, correctly rounded), then
// rounded on those decimal digits, ties away from zero. A value whose
// integer part would need more than 18 digits is written as g writes it (18
// significant digits). A value that rounds to zero has no minus sign.
// Infinities and NaN give "INF", "-INF" and "NAN". Currency values are
// formatted exactly from their integer, all 19 digits available.
//
// A letter that does not take the argument's kind, an unknown letter, an
// incomplete specifier, a width or integer precision above 1,000,000 and a
// missing argument raise EConvertError.
#pragma once

#include <quillmar/rtl/Types.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace quillmar {

struct TFormatSettings;  // quillmar/rtl/FormatSettings.h

// One tagged argument. Constructors are implicit so argument lists read
// naturally; a string argument is held as a view and must outlive the
// Format call (a temporary std::string in the call's own expression does).
class TVarRec {
 public:
  enum class TVarType : std::uint8_t {
    vtInteger,   // 32-bit signed
    vtInt64,     // 64-bit signed
    vtCardinal,  // 32-bit unsigned
    vtUInt64,    // 64-bit unsigned
    vtExtended,  // long double
    vtCurrency,
    vtChar,      // one UTF-16 code unit
    vtString,    // UTF-8 text
    vtPointer,
    vtBoolean,
  };
  using enum TVarType;

  constexpr TVarRec(signed char v) noexcept : FType(vtInteger), FInteger(v) {}
  constexpr TVarRec(short v) noexcept : FType(vtInteger), FInteger(v) {}
  constexpr TVarRec(int v) noexcept : FType(vtInteger), FInteger(v) {}
  constexpr TVarRec(long v) noexcept : FType(vtInt64), FInt64(v) {}
  constexpr TVarRec(long long v) noexcept : FType(vtInt64), FInt64(v) {}
  constexpr TVarRec(unsigned char v) noexcept : FType(vtCardinal), FCardinal(v) {}
  constexpr TVarRec(unsigned short v) noexcept : FType(vtCardinal), FCardinal(v) {}
  constexpr TVarRec(unsigned v) noexcept : FType(vtCardinal), FCardinal(v) {}
  constexpr TVarRec(unsigned long v) noexcept : FType(vtUInt64), FUInt64(v) {}
  constexpr TVarRec(unsigned long long v) noexcept : FType(vtUInt64), FUInt64(v) {}
  constexpr TVarRec(float v) noexcept : FType(vtExtended), FExtended(v) {}
  constexpr TVarRec(double v) noexcept : FType(vtExtended), FExtended(v) {}
  constexpr TVarRec(long double v) noexcept : FType(vtExtended), FExtended(v) {}
  constexpr TVarRec(Currency v) noexcept : FType(vtCurrency), FInt64(v.Value) {}
  constexpr TVarRec(char16_t v) noexcept : FType(vtChar), FChar(v) {}
  // A plain char is a character; bytes above 0x7F are read as Latin-1.
  constexpr TVarRec(char v) noexcept : FType(vtChar), FChar(static_cast<unsigned char>(v)) {}
  constexpr TVarRec(bool v) noexcept : FType(vtBoolean), FBoolean(v) {}
  constexpr TVarRec(std::string_view v) noexcept : FType(vtString), FString{v.data(), v.size()} {}
  TVarRec(const std::string& v) noexcept : TVarRec(std::string_view(v)) {}
  // A null text is the empty string.
  constexpr TVarRec(const char* v) noexcept : TVarRec(v ? std::string_view(v) : std::string_view()) {}
  TVarRec(const char8_t* v) noexcept : TVarRec(reinterpret_cast<const char*>(v)) {}
  constexpr TVarRec(std::nullptr_t) noexcept : FType(vtPointer), FPointer(nullptr) {}
  template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char> && !std::is_same_v<std::remove_cv_t<T>, char8_t> &&
             !std::is_same_v<std::remove_cv_t<T>, char16_t>)
  constexpr TVarRec(T* v) noexcept : FType(TVarType::vtPointer), FPointer(v) {}
  // UTF-16 text has no view in UTF-8; convert it before formatting.
  TVarRec(const char16_t*) = delete;

  constexpr TVarType VType() const noexcept { return FType; }
  constexpr std::int32_t VInteger() const noexcept { return FInteger; }
  constexpr std::int64_t VInt64() const noexcept { return FInt64; }
  constexpr std::uint32_t VCardinal() const noexcept { return FCardinal; }
  constexpr std::uint64_t VUInt64() const noexcept { return FUInt64; }
  constexpr long double VExtended() const noexcept { return FExtended; }
  constexpr Currency VCurrency() const noexcept { return Currency(FInt64); }
  constexpr char16_t VChar() const noexcept { return FChar; }
  constexpr std::string_view VString() const noexcept { return {FString.Data, FString.Size}; }
  constexpr const void* VPointer() const noexcept { return FPointer; }
  constexpr bool VBoolean() const noexcept { return FBoolean; }

 private:
  struct TStringRef {
    const char* Data;
    std::size_t Size;
  };
  TVarType FType;
  union {
    std::int32_t FInteger;
    std::int64_t FInt64;  // also the Currency count
    std::uint32_t FCardinal;
    std::uint64_t FUInt64;
    long double FExtended;
    char16_t FChar;
    TStringRef FString;
    const void* FPointer;
    bool FBoolean;
  };
};

using TFormatArgs = std::span<const TVarRec>;

// Formats with the process-wide FormatSettings().
std::string Format(std::string_view Fmt, TFormatArgs Args);
std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args);

std::string Format(std::string_view Fmt, TFormatArgs Args, const TFormatSettings& Settings);
std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args, const TFormatSettings& Settings);

// Appends the formatted text to Out, so a caller can reuse one buffer. On
// EConvertError, Out may hold part of the text.
void FormatAppend(std::string& Out, std::string_view Fmt, TFormatArgs Args, const TFormatSettings& Settings);

// The text of "%.*n" with Precision, then Value: exactly what Format gives.
std::string FormatNumberN(long double Value, int Precision, const TFormatSettings& Settings);
// The text of "%m" for a Currency value: exactly what Format gives.
std::string FormatMoney(Currency Value, const TFormatSettings& Settings);

}  // namespace quillmar
