// Quillmar runtime layer: dates and times.
//
// TDateTime counts days since 30 December 1899 in its whole part and the
// time of day in its fraction. For negative values the whole part is still
// the day and the fraction's absolute value the time: -1.25 is 29 December
// 1899, 06:00. TTimeStamp holds the same moment as milliseconds since
// midnight and a day number with 1 January of year 1 as day 1, so TDateTime
// 0 is day 693594. Dates run from 1 January 1 to 31 December 9999 in the
// proleptic Gregorian calendar; conversions of values outside that range
// (or of NaN and infinities) raise EConvertError.
//
// All functions are thread-safe.
#pragma once

#include <quillmar/rtl/Types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

struct TFormatSettings;  // quillmar/rtl/FormatSettings.h

bool IsLeapYear(int Year) noexcept;

// EConvertError "Invalid argument to date encode" unless 1 <= Year <= 9999
// and the day exists in the month.
TDateTime EncodeDate(int Year, int Month, int Day);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value) noexcept;

// A time of day; EConvertError "Invalid argument to time encode" unless
// Hour < 24, Min < 60, Sec < 60 and MSec < 1000.
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Value) noexcept;

// Both decode the moment rounded to the nearest millisecond, so a time of
// 23:59:59.9996 decodes as the next day at 00:00:00.000.
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime Value);

// The local wall-clock time, to the millisecond; Date() is today at midnight.
TDateTime Now();
TDateTime Date();

// A moment as seconds since 1970-01-01 UTC plus milliseconds, in local
// wall-clock time. EConvertError when it falls outside the years 1 to 9999.
TDateTime UnixTimeToLocalDateTime(std::int64_t Seconds, int Millisecond);

// std::chrono::system_clock::time_point, recognised by its clock's to_time_t
// so that this header need not pull in <chrono>.
template <class TP>
concept SystemTimePoint = requires(const TP& t) {
  TP::clock::to_time_t(t);
  t.time_since_epoch().count();
};

// A system-clock moment as local TDateTime, truncated to the millisecond
// (earlier moments round towards the past).
template <SystemTimePoint TP>
TDateTime ToDateTime(const TP& Value) {
  using Period = typename decltype(Value.time_since_epoch())::period;
  const auto ticks = static_cast<std::int64_t>(Value.time_since_epoch().count());
  if constexpr (Period::num == 1) {
    std::int64_t seconds = ticks / Period::den;
    std::int64_t rest = ticks % Period::den;
    if (rest < 0) {
      --seconds;
      rest += Period::den;
    }
    return UnixTimeToLocalDateTime(seconds, static_cast<int>(rest * 1000 / Period::den));
  } else {
    static_assert(Period::den == 1, "give the time point whole seconds or a fraction of one");
    return UnixTimeToLocalDateTime(ticks * Period::num, 0);
  }
}

// Rounds to the nearest millisecond. TimeStampToDateTime raises
// EConvertError "'<Time>.<Date>' is not a valid timestamp" unless
// 0 <= Time < 86400000 and 1 <= Date <= 3652059 (31 December 9999).
TTimeStamp DateTimeToTimeStamp(TDateTime Value);
TDateTime TimeStampToDateTime(const TTimeStamp& Value);

// Text of a date/time by a format string. Letters are case-insensitive and a
// run of one letter is one specifier:
//   c        ShortDateFormat, then " " and LongTimeFormat unless the time is 00:00:00.000
//   d dd     day of month (dd: two digits)     ddd dddd  short/long day name
//   ddddd    ShortDateFormat                    dddddd+   LongDateFormat
//   aaa aaaa short/long day name
//   m mm     month (mm: two digits)             mmm mmmm+ short/long month name
//            right after an h specifier, m and mm+ are minutes as n and nn
//   y yy     two-digit year                     yyy+      four-digit year
//   h hh     hour (hh+: two digits); 12-hour clock, 0 shown as 12, when
//            am/pm, a/p or ampm comes later in the format outside quotes
//   n nn     minute      s ss   second          z zz zzz  millisecond, at least 1/2/3 digits
//   t tt+    ShortTimeFormat / LongTimeFormat
//   am/pm    "am" or "pm" in the letter case the format writes them
//   a/p      "a" or "p" likewise                ampm      TimeAMString / TimePMString
//   e ee+    era year (ee+: two digits)         g gg+     era name; without eras
//            (Settings.Eras empty) e is the year and g gives nothing
//   /  :     DateSeparator / TimeSeparator
//   '...' "..."  the text inside, without the quotes
// Every other character is copied; an empty format means "c". Formats taken
// from the settings (c, ddddd, dddddd, t, tt) nest at most two deep, so a
// setting that names itself cannot recurse without end.
std::string FormatDateTime(std::string_view Fmt, TDateTime Value);
std::string FormatDateTime(std::string_view Fmt, TDateTime Value, const TFormatSettings& Settings);
// Appends the text to Out; on EConvertError Out is unchanged.
void FormatDateTimeAppend(std::string& Out, std::string_view Fmt, TDateTime Value, const TFormatSettings& Settings);

}  // namespace quillmar
