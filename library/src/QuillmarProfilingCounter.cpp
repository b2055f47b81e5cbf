// The counter the profilers read: the platform's performance counter, or
// the millisecond tick count where there is none.
#include <quillmar/QuillmarProfiling.h>

#include "QuillmarProfilingUnit.h"
#include "platform/SteadyClock.h"

namespace quillmar {

namespace detail {

TCounterInfo ReadCounterInfo() noexcept {
  if (const auto frequency = PerformanceCounterFrequency()) return {*frequency, true};
  return {1000, false};
}

}  // namespace detail

std::int64_t CounterFrequency() noexcept {
  return detail::TProfilingUnit::Instance().Counter.Frequency;
}

bool HighResolutionCounter() noexcept {
  return detail::TProfilingUnit::Instance().Counter.HighResolution;
}

std::int64_t ReadCounter() noexcept {
  if (HighResolutionCounter()) return detail::PerformanceCounter();
  return static_cast<std::int64_t>(detail::TickCount());
}

}  // namespace quillmar
