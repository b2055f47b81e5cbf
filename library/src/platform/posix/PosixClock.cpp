/*
 * Turns the system's real-time clock into the local-time record: localtime_r applies the process's
 * time zone, and each field is shifted from struct tm's counting to the record's.
 */
#include "platform/Clock.h"

#include <time.h>

namespace quillmar::detail {

TLocalTime LocalTimeNow() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Nanoseconds are truncated to whole milliseconds: 999999999 ns gives 999.
  return LocalTimeAt(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1'000'000));
}

TLocalTime LocalTimeAt(std::int64_t UnixSeconds, int Millisecond) noexcept {
  const time_t seconds = static_cast<time_t>(UnixSeconds);
  tm local{};
  localtime_r(&seconds, &local);
  TLocalTime now;
  now.Year = local.tm_year + 1900;
  now.Month = local.tm_mon + 1;
  now.Day = local.tm_mday;
  now.Hour = local.tm_hour;
  now.Minute = local.tm_min;
  // A leap second, which tm_sec reports as 60, is held at 59 so that the minute never rolls over.
  now.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  now.Millisecond = Millisecond;
  return now;
}

}  // namespace quillmar::detail
