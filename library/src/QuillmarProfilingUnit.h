// The profiling unit's process-wide objects, made in the designed order:
// the logger stack, the tracer pool, the timer pool, then the counter.
#pragma once

#include <quillmar/QuillmarProfiling.h>

#include <cstdint>

namespace quillmar::detail {

struct TCounterInfo {
  std::int64_t Frequency;
  bool HighResolution;
};

TCounterInfo ReadCounterInfo() noexcept;

struct TProfilingUnit {
  TQuillmarStack Stack;
  TQuillmarMethodTracerPool Tracers{10};
  TQuillmarTimerPool Timers{5};
  TCounterInfo Counter = ReadCounterInfo();

  // Made on first use and never deleted, so that a static destructor that
  // traces after the shut-down still finds the objects. Inline: every
  // traced call comes here several times.
  static TProfilingUnit& Instance() {
    static TProfilingUnit* unit = new TProfilingUnit;
    return *unit;
  }

  TProfilingUnit();
  // At exit, after the library's shut-down when the library started the
  // unit first: timers, then tracers, then the stack.
  static void ShutDown() noexcept;
};

// Starts the unit; the library calls it before it makes the manager.
inline void StartProfiling() { TProfilingUnit::Instance(); }

}  // namespace quillmar::detail
