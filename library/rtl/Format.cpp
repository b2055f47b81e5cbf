/*
 * Expands a format string into text by copying literal runs and replacing each "%" specifier with
 * one formatted argument. TFormatter::Run scans for "%", ParseSpec reads an optional "index:", a
 * "-" flag, a width, a ".precision" and a type letter, AppendValue sends the argument to the
 * integer, float, string or pointer writer, and Pad then adds blanks around just that value. Two
 * cursors are shared by these steps: FPos in the format string and FArgIndex in the argument list,
 * which "*" advances and "index:" resets. A bad specifier, a wrong argument type or a missing
 * argument throws EConvertError, and the whole format string is quoted in the message. The public
 * Format overloads build a string, while FormatAppend adds to an existing one.
 */
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>

#include "FormatNumber.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace quillmar {

namespace {

constexpr int kMaxWidth = 1'000'000;  // a pad or digit count beyond this is a mistake, not a layout

[[noreturn]] void RaiseInvalid(std::string_view fmt) {
  throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

[[noreturn]] void RaiseMissing(std::string_view fmt) {
  throw EConvertError("No argument for format '" + std::string(fmt) + "'");
}

// Bytes of the UTF-8 sequence that starts with lead (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// A 4-byte sequence lies outside the Basic Multilingual Plane and counts as a surrogate pair (2
// units); every other sequence counts as 1. For example, "é€😀" counts 1+1+2 = 4.
std::size_t Utf16Length(std::string_view s) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

// The longest prefix of s of at most maxUnits UTF-16 units that ends on a character boundary.
std::string_view Utf16Prefix(std::string_view s, std::size_t maxUnits) {
  std::size_t units = 0, i = 0;
  while (i < s.size()) {
    const std::size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
    const std::size_t u = n == 4 ? 2 : 1;
    // The scan stops before a character that would go past the limit, so a surrogate pair is never
    // split: with maxUnits 1, "😀a" gives an empty prefix.
    if (units + u > maxUnits) break;
    units += u;
    i += n;
  }
  // The min handles a final sequence that is cut short and whose length from its lead byte runs
  // past the end of s.
  return s.substr(0, std::min(i, s.size()));
}

// Encodes one UTF-16 unit as UTF-8: 1 byte below 0x80, 2 below 0x800, otherwise 3. For example,
// 0x20AC becomes E2 82 AC.
void AppendChar16(std::string& out, char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // half a surrogate pair has no UTF-8 form
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Left comes from "-" or from a negative width. Width 0 means no padding. Type holds the letter
// already lowercased.
struct TSpec {
  bool Left = false;
  int Width = 0;
  int Precision = -1;  // none given
  char Type = 0;
};

// Holds references to the output and the settings, so both must outlive Run.
class TFormatter {
 public:
  TFormatter(std::string& out, std::string_view fmt, TFormatArgs args, const TFormatSettings& s)
      : FOut(out), FFmt(fmt), FArgs(args), FSettings(s) {}

  void Run() {
    while (FPos < FFmt.size()) {
      const auto pct = FFmt.find('%', FPos);
      // When no "%" is left, pct is npos and substr clamps the count, so the rest of the format is
      // copied before the return.
      FOut.append(FFmt.substr(FPos, pct - FPos));
      if (pct == std::string_view::npos) return;
      FPos = pct + 1;
      // "%%" writes one percent sign and uses no argument.
      if (FPos < FFmt.size() && FFmt[FPos] == '%') {
        FOut += '%';
        ++FPos;
        continue;
      }
      const TSpec spec = ParseSpec();
      // The output length is recorded here so that Pad measures and pads only the text this
      // specifier adds.
      const std::size_t start = FOut.size();
      AppendValue(spec, NextArg());
      Pad(start, spec);
    }
  }

 private:
  // A cursor moved by "index:" can point past the list, and the next specifier that reads an
  // argument then throws.
  const TVarRec& NextArg() {
    if (FArgIndex >= FArgs.size()) RaiseMissing(FFmt);
    return FArgs[FArgIndex++];
  }

  // Used for "*" width and precision. 64-bit values are checked against [INT_MIN+1, INT_MAX]; a
  // value outside that range or a non-integer argument throws.
  int IntArg() {
    const TVarRec& a = NextArg();
    std::int64_t v = 0;
    switch (a.VType()) {
      case TVarRec::vtInteger: return a.VInteger();
      case TVarRec::vtInt64: v = a.VInt64(); break;
      case TVarRec::vtCardinal: v = a.VCardinal(); break;
      // An unsigned value above INT_MAX becomes INT64_MAX so that the range check below rejects
      // it.
      case TVarRec::vtUInt64: v = a.VUInt64() > INT_MAX ? INT64_MAX : static_cast<std::int64_t>(a.VUInt64()); break;
      default: RaiseInvalid(FFmt);
    }
    if (v < INT_MIN + 1 || v > INT_MAX) RaiseInvalid(FFmt);
    return static_cast<int>(v);
  }

  // A decimal number (saturating) or "*"; false when neither is there.
  bool ReadNumber(int& value) {
    if (FPos < FFmt.size() && FFmt[FPos] == '*') {
      ++FPos;
      value = IntArg();
      return true;
    }
    if (FPos >= FFmt.size() || FFmt[FPos] < '0' || FFmt[FPos] > '9') return false;
    long long v = 0;
    while (FPos < FFmt.size() && FFmt[FPos] >= '0' && FFmt[FPos] <= '9') v = std::min<long long>(v * 10 + (FFmt[FPos++] - '0'), INT_MAX);
    value = static_cast<int>(v);
    return true;
  }

  // Example: "%1:-8.3f" gives index 1, left alignment, width 8, precision 3 and type 'f'.
  TSpec ParseSpec() {
    TSpec spec;
    int n = 0;
    bool haveWidth = ReadNumber(n);
    // A number followed by ":" is an argument index, not a width, and later specifiers go on from
    // it: "%1:s %s" uses arguments 1 and 2.
    if (haveWidth && FPos < FFmt.size() && FFmt[FPos] == ':') {
      if (n < 0) RaiseInvalid(FFmt);
      FArgIndex = static_cast<std::size_t>(n);
      ++FPos;
      haveWidth = false;
    }
    if (!haveWidth) {
      if (FPos < FFmt.size() && FFmt[FPos] == '-') {
        spec.Left = true;
        ++FPos;
      }
      haveWidth = ReadNumber(n);
    }
    if (haveWidth) {
      // A negative "*" width means left alignment at its absolute value: -5 gives Left with Width
      // 5.
      if (n < 0) spec.Left = true;
      spec.Width = n < 0 ? -n : n;
      if (spec.Width > kMaxWidth) RaiseInvalid(FFmt);
    }
    if (FPos < FFmt.size() && FFmt[FPos] == '.') {
      ++FPos;
      // A "." with no number means precision 0. A negative "*" precision counts as none given.
      if (!ReadNumber(spec.Precision)) spec.Precision = 0;
      if (spec.Precision < 0) spec.Precision = -1;
    }
    if (FPos >= FFmt.size()) RaiseInvalid(FFmt);
    const char t = FFmt[FPos++];
    // Adding 32 lowercases ASCII capitals, so "%D" works the same as "%d".
    spec.Type = (t >= 'A' && t <= 'Z') ? static_cast<char>(t + 32) : t;
    return spec;
  }

  void AppendValue(const TSpec& spec, const TVarRec& a) {
    switch (spec.Type) {
      case 'd': case 'u': case 'x': AppendIntegerValue(spec, a); return;
      case 'e': case 'f': case 'g': case 'n': case 'm': AppendFloatValue(spec, a); return;
      case 's': AppendStringValue(spec, a); return;
      case 'p':
        if (a.VType() != TVarRec::vtPointer) RaiseInvalid(FFmt);
        // A pointer is written in upper-case hexadecimal with at least 8 digits.
        detail::AppendInteger(FOut, false, reinterpret_cast<std::uintptr_t>(a.VPointer()), 16, 8);
        return;
      default: RaiseInvalid(FFmt);
    }
  }

  // "d" prints a signed value; "u" and "x" print the bits at the argument's own width. For
  // example, -1 as vtInteger gives FFFFFFFF under "x" and 4294967295 under "u", while as vtInt64
  // it gives 16 F's.
  void AppendIntegerValue(const TSpec& spec, const TVarRec& a) {
    bool negative = false;
    std::uint64_t bits = 0;       // the value's two's complement at its own width
    std::uint64_t magnitude = 0;  // for a negative value under "d"
    switch (a.VType()) {
      case TVarRec::vtInteger: {
        const auto u = static_cast<std::uint32_t>(a.VInteger());
        negative = a.VInteger() < 0;
        bits = u;
        // Unsigned negation gives the magnitude even for INT_MIN: 0x80000000 becomes 2147483648.
        magnitude = static_cast<std::uint32_t>(0u - u);
        break;
      }
      case TVarRec::vtInt64:
        negative = a.VInt64() < 0;
        bits = static_cast<std::uint64_t>(a.VInt64());
        magnitude = 0 - bits;
        break;
      case TVarRec::vtCardinal: bits = a.VCardinal(); break;
      case TVarRec::vtUInt64: bits = a.VUInt64(); break;
      default: RaiseInvalid(FFmt);
    }
    // For integers, precision is the minimum number of digits, padded with zeros after the sign:
    // "%.5d" with -42 gives "-00042".
    if (spec.Precision > kMaxWidth) RaiseInvalid(FFmt);
    const int digits = spec.Precision < 0 ? 0 : spec.Precision;
    if (spec.Type == 'd' && negative) {
      detail::AppendInteger(FOut, true, magnitude, 10, digits);
    } else {
      detail::AppendInteger(FOut, false, bits, spec.Type == 'x' ? 16 : 10, digits);
    }
  }

  void AppendFloatValue(const TSpec& spec, const TVarRec& a) {
    detail::TDecimal v;
    if (a.VType() == TVarRec::vtExtended) v = detail::DecimalFromExtended(a.VExtended());
    else if (a.VType() == TVarRec::vtCurrency) v = detail::DecimalFromCurrency(a.VCurrency().Value);
    else RaiseInvalid(FFmt);
    detail::AppendFloat(FOut, spec.Type, v, spec.Precision, FSettings);
  }

  void AppendStringValue(const TSpec& spec, const TVarRec& a) {
    // For strings, precision caps the length in UTF-16 units. A precision of 0 leaves a single
    // char out entirely.
    const auto limit = spec.Precision < 0 ? std::string_view::npos : static_cast<std::size_t>(spec.Precision);
    switch (a.VType()) {
      case TVarRec::vtString: FOut.append(Utf16Prefix(a.VString(), limit)); return;
      case TVarRec::vtChar:
        if (limit > 0) AppendChar16(FOut, a.VChar());
        return;
      default: RaiseInvalid(FFmt);
    }
  }

  // Width is counted in UTF-16 units over the value's text. For example, "%5s" with "é" puts 4
  // blanks before it.
  void Pad(std::size_t start, const TSpec& spec) {
    if (spec.Width == 0) return;
    const std::size_t length = Utf16Length(std::string_view(FOut).substr(start));
    // A value as wide as the width or wider is left as it is and is never cut.
    if (length >= static_cast<std::size_t>(spec.Width)) return;
    const std::size_t blanks = static_cast<std::size_t>(spec.Width) - length;
    if (spec.Left) FOut.append(blanks, ' ');
    else FOut.insert(start, blanks, ' ');
  }

  std::string& FOut;
  std::string_view FFmt;
  TFormatArgs FArgs;
  const TFormatSettings& FSettings;
  std::size_t FPos = 0;
  std::size_t FArgIndex = 0;
};

}  // namespace

// Out is appended to, not cleared. If a specifier throws, the text already written stays in Out.
void FormatAppend(std::string& Out, std::string_view Fmt, TFormatArgs Args, const TFormatSettings& Settings) {
  TFormatter(Out, Fmt, Args, Settings).Run();
}

std::string Format(std::string_view Fmt, TFormatArgs Args, const TFormatSettings& Settings) {
  std::string out;
  // This is only a capacity guess of 16 bytes per argument; the output can grow past it.
  out.reserve(Fmt.size() + 16 * Args.size());
  FormatAppend(out, Fmt, Args, Settings);
  return out;
}

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args, const TFormatSettings& Settings) {
  return Format(Fmt, TFormatArgs(Args.begin(), Args.size()), Settings);
}

// These overloads use the process-wide settings returned by FormatSettings().
std::string Format(std::string_view Fmt, TFormatArgs Args) { return Format(Fmt, Args, FormatSettings()); }

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
  return Format(Fmt, TFormatArgs(Args.begin(), Args.size()), FormatSettings());
}

// Formats as "n", with thousands separators. A negative precision or one above 18 gives 2
// decimals.
std::string FormatNumberN(long double Value, int Precision, const TFormatSettings& Settings) {
  std::string out;
  detail::AppendFloat(out, 'n', detail::DecimalFromExtended(Value), Precision, Settings);
  return out;
}

// Precision -1 makes the decimals come from the settings' CurrencyDecimals.
std::string FormatMoney(Currency Value, const TFormatSettings& Settings) {
  std::string out;
  detail::AppendFloat(out, 'm', detail::DecimalFromCurrency(Value.Value), -1, Settings);
  return out;
}

}  // namespace quillmar
