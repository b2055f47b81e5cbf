// Start-up and shut-down of the profiling unit's process-wide objects.
#include "QuillmarProfilingUnit.h"

#include <cstdlib>

namespace quillmar {

namespace detail {

TProfilingUnit::TProfilingUnit() { std::atexit(&TProfilingUnit::ShutDown); }

void TProfilingUnit::ShutDown() noexcept {
  TProfilingUnit& unit = Instance();
  unit.Timers.ShutDown();
  unit.Tracers.ShutDown();
  unit.Stack.ShutDown();
}

}  // namespace detail

TQuillmarStack& LoggerStack() { return detail::TProfilingUnit::Instance().Stack; }
TQuillmarMethodTracerPool& MethodTracerPool() { return detail::TProfilingUnit::Instance().Tracers; }
TQuillmarTimerPool& TimerPool() { return detail::TProfilingUnit::Instance().Timers; }

}  // namespace quillmar
