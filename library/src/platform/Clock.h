// The clocks: the wall clock, read in the local time zone, and the steady
// counter that measures intervals.
#pragma once

#include <chrono>
#include <cstdint>

namespace quillmar::detail {

// The steady clock in nanoseconds since an unspecified start; never goes
// backwards.
inline std::int64_t SteadyNanoseconds() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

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
