// Quillmar runtime layer: the locale conventions that number, money and
// date/time text follows.
//
// A TFormatSettings is a plain value: copy it, change a field, pass it to the
// Format and FormatDateTime overloads that take one. The process-wide
// settings are read once from the user's locale on first use.
//
// All texts are UTF-8; separators and the currency symbol may be several
// bytes long (a narrow no-break space, a euro sign).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmar {

// One era of a calendar that counts years by eras (as the Japanese imperial
// eras). Days are TTimeStamp day numbers (1 January of year 1 is day 1).
struct TEraInfo {
  std::string EraName;
  std::int32_t FirstDay = 0;   // first day of the era, inclusive
  std::int32_t LastDay = 0;    // last day of the era, inclusive
  std::int32_t StartYear = 0;  // calendar year in which the era's count starts
  std::int32_t EraOffset = 1;  // era year of StartYear
  std::int32_t YearStep = 1;   // +1 when era years rise with the calendar year, -1 when they fall
};

// A default-constructed TFormatSettings holds the United States conventions.
struct TFormatSettings {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";  // empty: no grouping
  std::string CurrencyString = "$";
  // Placement of the symbol for positive amounts: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int CurrencyFormat = 0;
  // Placement of symbol and sign for negative amounts:
  //  0 "($1)"   1 "-$1"   2 "$-1"   3 "$1-"   4 "(1$)"   5 "-1$"   6 "1-$"   7 "1$-"
  //  8 "-1 $"   9 "-$ 1" 10 "1 $-" 11 "$ 1-" 12 "$ -1" 13 "1- $" 14 "($ 1)" 15 "(1 $)"
  int NegCurrFormat = 0;
  int CurrencyDecimals = 2;
  std::string DateSeparator = "/";  // what "/" in a date/time format writes
  std::string TimeSeparator = ":";  // what ":" in a date/time format writes
  // Date/time formats in the language of FormatDateTime.
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM d, yyyy";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};  // Sunday first
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
  // Eras for "e" and "g"; empty for calendars without eras, where "e" gives
  // the year and "g" nothing.
  std::vector<TEraInfo> Eras;

  // The conventions of the United States (en-US), the same on every machine:
  // the preset for tests and for processes running in the C locale.
  static TFormatSettings UnitedStates();

  // The conventions of a POSIX locale, such as "de_DE.UTF-8" or "" for the
  // one the environment names. Items the locale leaves unspecified (the C
  // locale names no currency) keep the United States value; everything it
  // does specify is taken as given, an empty thousands separator included.
  // POSIX has no long date format: LongDateFormat is the locale's date-and-
  // time format without its time, with full day and month names.
  // Raises EConvertError when the locale is not installed.
  static TFormatSettings FromLocale(const char* name);
};

// The process-wide settings that Format and FormatDateTime use when given
// none. Read on first use from the user's locale (LC_ALL, LC_*, LANG); when
// that locale cannot be opened, or the C/POSIX locale is in effect for
// numbers, money and time alike, the United States settings stand in.
// Reading is thread-safe; the reference stays valid for the process's life.
const TFormatSettings& FormatSettings();

// Replaces the process-wide settings. Not synchronised with readers: call it
// at start-up, before any thread logs or formats.
void SetFormatSettings(const TFormatSettings& Settings);

}  // namespace quillmar
