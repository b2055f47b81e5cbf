#include "platform/Clock.h"

#include <time.h>

namespace quillmar::detail {

TLocalTime LocalTimeNow() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  TLocalTime now;
  now.Year = local.tm_year + 1900;
  now.Month = local.tm_mon + 1;
  now.Day = local.tm_mday;
  now.Hour = local.tm_hour;
  now.Minute = local.tm_min;
  now.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  now.Millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
  return now;
}

}  // namespace quillmar::detail
