// Currency positions, eras and the assembly of the settings from a locale's items.
#include "LocaleMapping.h"

#include "DateTimeCore.h"

#include <quillmar/rtl/FormatSettings.h>

#include <algorithm>
#include <charconv>
#include <climits>

namespace quillmar::detail {

namespace {

// True only when all of s is an int: from_chars must succeed and stop at the end, so "12x", "" and
// "+5" fail while "-5" passes.
bool ParseInt(std::string_view s, int& v) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// "yyyy/mm/dd" (the year may be negative) to a day number.
bool ParseEraDate(std::string_view s, std::int32_t& day, int& year) {
  // The first slash is searched from index 1 so the year field is never empty and may carry a
  // minus sign. Example: "-0100/01/08" gives a = 5, b = 8, year -100, month 1, day 8. A single
  // slash makes b equal a and fails.
  const auto a = s.find('/', 1), b = s.rfind('/');
  int m = 0, d = 0;
  if (a == std::string_view::npos || b == a || !ParseInt(s.substr(0, a), year) ||
      !ParseInt(s.substr(a + 1, b - a - 1), m) || !ParseInt(s.substr(b + 1), d))
    return false;
  if (year < -32767 || year > 32767 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  day = DaysFromCivil(year, m, d);
  return true;
}

}  // namespace

int PositiveCurrencyFormat(int csPrecedes, int sepBySpace) {
  const bool space = sepBySpace == 1;  // 2 puts the blank next to a sign, which positives lack
  return csPrecedes ? (space ? 2 : 0) : (space ? 3 : 1);
}

int NegativeCurrencyFormat(int csPrecedes, int sepBySpace, int signPosn) {
  // [sign position 0..4][symbol first][separation 0..2]. Layouts no code has
  // (as "- $1") take the code with the same order of sign, symbol and number.
  static constexpr int kCodes[5][2][3] = {
      {{4, 15, 4}, {0, 14, 0}},    // parentheses
      {{5, 8, 5}, {1, 9, 1}},      // sign first
      {{7, 10, 7}, {3, 11, 3}},    // sign last
      {{6, 13, 13}, {1, 9, 1}},    // sign just before the symbol
      {{7, 10, 7}, {2, 12, 12}},   // sign just after the symbol
  };
  // Sign positions outside 0..4 fall back to 1 and separations outside 0..2 to 0, so every input
  // lands inside the table. Example: symbol first, separation 1, sign position 4 reads
  // kCodes[4][1][1] = 12.
  const int pos = (signPosn >= 0 && signPosn <= 4) ? signPosn : 1;
  const int sep = (sepBySpace >= 0 && sepBySpace <= 2) ? sepBySpace : 0;
  return kCodes[pos][csPrecedes ? 1 : 0][sep];
}

bool ParseEraEntry(std::string_view entry, TEraInfo& era) {
  // An entry has six colon-separated fields. The first five are cut at each colon and the sixth
  // takes the rest, colons included. Fewer than five colons fails.
  std::string_view f[6];
  for (int i = 0; i < 5; ++i) {
    const auto c = entry.find(':');
    if (c == std::string_view::npos) return false;
    f[i] = entry.substr(0, c);
    entry.remove_prefix(c + 1);
  }
  f[5] = entry;
  if (f[0] != "+" && f[0] != "-") return false;
  int offset = 0, startYear = 0, endYear = 0;
  std::int32_t start = 0, end = 0;
  if (!ParseInt(f[1], offset) || !ParseEraDate(f[2], start, startYear)) return false;
  // "+*" and "-*" leave the era open toward the future or the past as the largest or smallest day
  // number.
  if (f[3] == "+*") end = INT32_MAX;
  else if (f[3] == "-*") end = INT32_MIN;
  else if (!ParseEraDate(f[3], end, endYear)) return false;
  era.EraName = std::string(f[4]);
  // The day range is stored ascending whichever way the entry lists it, and YearStep is the
  // direction sign, flipped when the end lies before the start. Example: "-:1:2000/01/01:-*:X:..."
  // gives FirstDay INT32_MIN and YearStep (-1)*(-1) = 1.
  era.FirstDay = std::min(start, end);
  era.LastDay = std::max(start, end);
  era.StartYear = startYear;
  era.EraOffset = offset;
  era.YearStep = (f[0] == "+" ? 1 : -1) * (end < start ? -1 : 1);
  return true;
}

TFormatSettings SettingsFromPosix(const TPosixLocaleData& d) {
  constexpr int kU = TPosixLocaleData::kUnspecified;
  // Starts from the United States settings and overrides an item only where the locale gives one.
  // ThousandSeparator and the AM/PM strings are copied even when empty.
  TFormatSettings s = TFormatSettings::UnitedStates();
  if (!d.RadixChar.empty()) s.DecimalSeparator = d.RadixChar;
  s.ThousandSeparator = d.ThouSep;

  // The leading position character of CRNCYSTR is dropped; an entry holding only that character
  // keeps the default symbol.
  std::string_view sym = d.CrncyStr;
  if (!sym.empty() && (sym[0] == '-' || sym[0] == '+' || sym[0] == '.')) sym.remove_prefix(1);
  if (!sym.empty()) s.CurrencyString = std::string(sym);
  // An unspecified separation counts as 0 and an unspecified sign position as 1. Nothing changes
  // unless the symbol position itself is given.
  if (d.PCsPrecedes != kU) s.CurrencyFormat = PositiveCurrencyFormat(d.PCsPrecedes, d.PSepBySpace == kU ? 0 : d.PSepBySpace);
  if (d.NCsPrecedes != kU)
    s.NegCurrFormat = NegativeCurrencyFormat(d.NCsPrecedes, d.NSepBySpace == kU ? 0 : d.NSepBySpace,
                                             d.NSignPosn == kU ? 1 : d.NSignPosn);
  if (d.FracDigits != kU) s.CurrencyDecimals = std::clamp(d.FracDigits, 0, 18);

  // The separator is found first so that the literal equal to it is written as "/". LongDateFormat
  // starts as the short format and takes the date part of DTFmt when that converts to anything.
  if (!d.DFmt.empty()) {
    s.DateSeparator = FindSeparator(d.DFmt, d, "/");
    s.ShortDateFormat = StrftimeToFormat(d.DFmt, d, TStrftimePart::Whole, s.DateSeparator, {});
    s.LongDateFormat = s.ShortDateFormat;
  }
  if (!d.DTFmt.empty()) {
    auto f = StrftimeToFormat(d.DTFmt, d, TStrftimePart::DateOnly, s.DateSeparator, {});
    if (!f.empty()) s.LongDateFormat = std::move(f);
  }
  if (!d.TFmt.empty()) {
    s.TimeSeparator = FindSeparator(d.TFmt, d, ":");
    s.LongTimeFormat = StrftimeToFormat(d.TFmt, d, TStrftimePart::Whole, {}, s.TimeSeparator);
    s.ShortTimeFormat = StrftimeToFormat(d.TFmt, d, TStrftimePart::WithoutSeconds, {}, s.TimeSeparator);
  }
  s.TimeAMString = d.AmStr;
  s.TimePMString = d.PmStr;
  for (int i = 0; i < 12; ++i) {
    if (!d.AbMon[i].empty()) s.ShortMonthNames[i] = d.AbMon[i];
    if (!d.Mon[i].empty()) s.LongMonthNames[i] = d.Mon[i];
  }
  for (int i = 0; i < 7; ++i) {
    if (!d.AbDay[i].empty()) s.ShortDayNames[i] = d.AbDay[i];
    if (!d.Day[i].empty()) s.LongDayNames[i] = d.Day[i];
  }
  // Entries that do not parse are skipped; the rest keep their order.
  for (const auto& e : d.EraEntries) {
    TEraInfo era;
    if (ParseEraEntry(e, era)) s.Eras.push_back(std::move(era));
  }
  return s;
}

}  // namespace quillmar::detail
