// Turns the items a POSIX locale publishes into TFormatSettings. Kept apart
// from the system calls so that the mapping can be tested with the items of
// any locale, installed on the test machine or not.
#pragma once

#include <quillmar/rtl/FormatSettings.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::detail {

// What nl_langinfo and localeconv give for one locale. Integer items hold
// kUnspecified (CHAR_MAX) where the locale leaves them open.
struct TPosixLocaleData {
  static constexpr int kUnspecified = 127;

  std::string RadixChar, ThouSep;
  std::string CrncyStr;  // CRNCYSTR: "-", "+" or "." then the symbol
  std::string DFmt, TFmt, TFmtAmPm, DTFmt;
  std::string AmStr, PmStr;
  std::array<std::string, 12> AbMon, Mon;
  std::array<std::string, 7> AbDay, Day;  // Sunday first
  std::vector<std::string> EraEntries;    // "direction:offset:start:end:name:format"
  int PCsPrecedes = kUnspecified, PSepBySpace = kUnspecified;
  int NCsPrecedes = kUnspecified, NSepBySpace = kUnspecified, NSignPosn = kUnspecified;
  int FracDigits = kUnspecified;
};

TFormatSettings SettingsFromPosix(const TPosixLocaleData& data);

// The settings of the user's locale for the process-wide default: the United
// States settings when that locale cannot be opened or is C/POSIX for
// numbers, money and time alike.
TFormatSettings UserFormatSettings();

// The pieces, exposed for tests.

// One strftime format in the date/time format language. Compound
// conversions (%r %T %R %D %F %x %X %c) are expanded with the locale's own
// formats in data. Literals equal to dateSep / timeSep become "/" / ":";
// other literal letters and quote characters are quoted.
enum class TStrftimePart { Whole, DateOnly, WithoutSeconds };
std::string StrftimeToFormat(std::string_view fmt, const TPosixLocaleData& data, TStrftimePart part,
                             std::string_view dateSep, std::string_view timeSep);

// The separator a locale writes between the fields of fmt: its first literal
// made only of ASCII punctuation and blanks, else fallback.
std::string FindSeparator(std::string_view fmt, const TPosixLocaleData& data, std::string_view fallback);

// POSIX symbol and sign positions to the currency format codes.
int PositiveCurrencyFormat(int csPrecedes, int sepBySpace);
int NegativeCurrencyFormat(int csPrecedes, int sepBySpace, int signPosn);

// One POSIX era entry; false when it does not parse.
bool ParseEraEntry(std::string_view entry, TEraInfo& era);

}  // namespace quillmar::detail
