// The wall clock, read in the local time zone.
#pragma once

#include <cstdint>

namespace quillmar::detail {

struct TLocalTime {
  int Year = 0;  // e.g. 2026
  int Month = 0;  // 1 to 12
  int Day = 0;  // 1 to 31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;  // 0 to 59: a leap second stays in its minute
  int Millisecond = 0;
};

// Now, as the local time zone shows it.
TLocalTime LocalTimeNow() noexcept;
// A moment given as whole seconds since 1970-01-01 UTC and the
// milliseconds past them, as the local time zone shows it.
TLocalTime LocalTimeAt(std::int64_t UnixSeconds, int Millisecond) noexcept;

}  // namespace quillmar::detail
