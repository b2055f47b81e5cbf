// The platform's performance counter: a steady clock that never goes back,
// read in nanoseconds. The profiling unit times traced routines with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace quillmar::detail {

// Counts per second of PerformanceCounter(); nothing when the system has no
// steady high-resolution clock.
std::optional<std::int64_t> PerformanceCounterFrequency() noexcept;
// The steady clock now, in counts since an arbitrary start.
std::int64_t PerformanceCounter() noexcept;
// The steady clock as of the last scheduler tick (a few milliseconds
// behind at most): a fraction of the cost of a full read, for time-outs
// and idle checks that do not need better.
std::chrono::steady_clock::time_point CoarseSteadyNow() noexcept;
// Milliseconds since an arbitrary start, wrapping at 2^32: the coarse
// fallback when there is no performance counter.
std::uint32_t TickCount() noexcept;

}  // namespace quillmar::detail
