// The performance counter on POSIX: std::chrono's steady clock, which the C
// library serves from CLOCK_MONOTONIC without a system call.
#include "platform/SteadyClock.h"

#include <time.h>

#include <chrono>
#include <ratio>

namespace quillmar::detail {

using TClock = std::chrono::steady_clock;

std::optional<std::int64_t> PerformanceCounterFrequency() noexcept {
  // A clock coarser than a microsecond is no performance counter.
  if constexpr (std::ratio_greater<TClock::period, std::micro>::value) return std::nullopt;
  return 1'000'000'000;
}

std::int64_t PerformanceCounter() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now().time_since_epoch())
      .count();
}

TClock::time_point CoarseSteadyNow() noexcept {
#ifdef CLOCK_MONOTONIC_COARSE
  // The same clock as steady_clock (CLOCK_MONOTONIC), read without the
  // counter: it lags, it never leads.
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
    return TClock::time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
#endif
  return TClock::now();
}

std::uint32_t TickCount() noexcept {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

}  // namespace quillmar::detail
