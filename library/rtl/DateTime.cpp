/*
 * Converts between TDateTime and calendar parts or TTimeStamp values. A TDateTime counts days from
 * 30 December 1899, with the time of day as its fraction. A TTimeStamp holds a day number from 1
 * January of year 1 and the milliseconds since midnight. Encoding checks each field, and decoding
 * goes through DateTimeToTimeStamp, which rejects values outside years 1 to 9999. The clock
 * functions build the value from local time parts.
 */
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Exceptions.h>

#include "DateTimeCore.h"
#include "platform/Clock.h"

#include <chrono>
#include <cmath>
#include <string>

namespace quillmar {

namespace {

constexpr std::int32_t kDateDelta = 693594;    // day number of 30 December 1899
constexpr std::int32_t kUnixDelta = 719163;    // day number of 1 January 1970
constexpr std::int32_t kMaxDay = 3652059;      // 31 December 9999
constexpr std::int64_t kMSecsPerDay = 86'400'000;

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month must be 1-12; callers check that before calling.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

[[noreturn]] void RaiseInvalidDateTime() { throw EConvertError("Invalid date/time value"); }

}  // namespace

namespace detail {

std::int32_t DaysFromCivil(int year, int month, int day) noexcept {
  using namespace std::chrono;
  const sys_days d{std::chrono::year{year} / static_cast<unsigned>(month) / static_cast<unsigned>(day)};
  // sys_days counts from 1 January 1970, so adding kUnixDelta makes 1 January of year 1 day 1.
  return static_cast<std::int32_t>(d.time_since_epoch().count() + kUnixDelta);
}

void CivilFromDays(std::int32_t dayNumber, int& year, int& month, int& day) noexcept {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{days{dayNumber - kUnixDelta}}};
  year = static_cast<int>(ymd.year());
  month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

}  // namespace detail

bool IsLeapYear(int Year) noexcept { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value) noexcept {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) return false;
  // For 30 December 1899 the day number equals kDateDelta, so the result is 0.
  Value = TDateTime(detail::DaysFromCivil(Year, Month, Day) - kDateDelta);
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime v;
  if (!TryEncodeDate(Year, Month, Day, v)) throw EConvertError("Invalid argument to date encode");
  return v;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Value) noexcept {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999) return false;
  const std::int64_t ms = ((Hour * 60LL + Min) * 60 + Sec) * 1000 + MSec;
  // 12:00:00.000 is 43,200,000 ms, half a day, so the result is 0.5.
  Value = TDateTime(static_cast<double>(ms) / kMSecsPerDay);
  return true;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime v;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, v)) throw EConvertError("Invalid argument to time encode");
  return v;
}

TTimeStamp DateTimeToTimeStamp(TDateTime Value) {
  const double x = Value.Value;
  // The bounds are -693594 and 2958466, the latter one past the last day of year 9999.
  if (!std::isfinite(x) || x <= -kDateDelta || x >= kMaxDay - kDateDelta + 1) RaiseInvalidDateTime();
  const double whole = std::trunc(x);
  // The fraction's magnitude is the time even for negative values: -1.25 gives 6:00 on day 693593,
  // the day before 30 December 1899.
  std::int64_t ms = std::llround(std::fabs(x - whole) * kMSecsPerDay);
  std::int64_t day = static_cast<std::int64_t>(whole) + kDateDelta;
  if (ms >= kMSecsPerDay) {  // rounded up to the next midnight
    ms -= kMSecsPerDay;
    ++day;
  }
  // Checked again because the midnight carry can push a value just under the upper bound past
  // kMaxDay.
  if (day < 1 || day > kMaxDay) RaiseInvalidDateTime();
  return {static_cast<std::int32_t>(ms), static_cast<std::int32_t>(day)};
}

TDateTime TimeStampToDateTime(const TTimeStamp& Value) {
  if (Value.Time < 0 || Value.Time >= kMSecsPerDay || Value.Date < 1 || Value.Date > kMaxDay)
    throw EConvertError("'" + std::to_string(Value.Time) + "." + std::to_string(Value.Date) +
                        "' is not a valid timestamp");
  const double days = Value.Date - kDateDelta;
  const double time = static_cast<double>(Value.Time) / kMSecsPerDay;
  // Mirrors DateTimeToTimeStamp: for days before the base date the time is subtracted, so day
  // 693593 at 6:00 gives -1.25.
  return TDateTime(days >= 0 ? days + time : days - time);
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
  detail::CivilFromDays(DateTimeToTimeStamp(Value).Date, Year, Month, Day);
}

void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec) {
  const std::int32_t t = DateTimeToTimeStamp(Value).Time;
  Hour = t / 3'600'000;
  Min = t / 60'000 % 60;
  Sec = t / 1000 % 60;
  MSec = t % 1000;
}

// Day number mod 7 plus 1: 30 December 1899, day 693594, gives 7.
int DayOfWeek(TDateTime Value) { return DateTimeToTimeStamp(Value).Date % 7 + 1; }

namespace {

TDateTime FromLocalTime(const detail::TLocalTime& now) {
  // EncodeDate and EncodeTime throw if the clock returns out-of-range parts.
  const TDateTime date = EncodeDate(now.Year, now.Month, now.Day);
  const TDateTime time = EncodeTime(now.Hour, now.Minute, now.Second, now.Millisecond);
  return TDateTime(date.Value + time.Value);
}

}  // namespace

TDateTime Now() { return FromLocalTime(detail::LocalTimeNow()); }

TDateTime UnixTimeToLocalDateTime(std::int64_t Seconds, int Millisecond) {
  return FromLocalTime(detail::LocalTimeAt(Seconds, Millisecond));
}

// Truncation drops the fraction, leaving the current date at midnight.
TDateTime Date() { return TDateTime(std::trunc(Now().Value)); }

}  // namespace quillmar
