// The scoped handles that TQuillmarLogger's TraceMethod, TraceMethodCollapse
// and Timer return, and the two enumerations they take. QuillmarLogger.h
// includes this file; QuillmarProfiling.h documents the objects behind the
// handles.
//
// A handle is the one reference to a pooled tracer or timer. Making it
// starts the work (the enter message, an automatic Start); destroying it, or
// Release(), ends the work (the timing and exit messages, an automatic
// Stop) and returns the object to its pool. Handles move but never copy; a
// moved-from or default-made handle is empty and does nothing. Keep the
// handle in a named local: a discarded one ends the trace at once.
//
//   void Load() {
//     auto trace = Logger.TraceMethod("Load", tmoTiming, tfMilliseconds);
//     ...  // every path out of Load, exceptions included, sends the exit
//   }
//
// Threads: a handle belongs to the thread that made it until it is moved;
// different handles may be used on different threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quillmar {

class TQuillmarProfiler;
class TQuillmarMethodTracer;
class TQuillmarTimer;
class TQuillmarMethodTracerPool;
class TQuillmarTimerPool;

// What a method tracer sends: the enter and exit messages only, or also the
// elapsed time (a qmmTiming message right before the exit).
enum TQuillmarTraceMethodOption : std::uint8_t { tmoTraceOnly, tmoTiming };

// The text of an elapsed time: "00:00:01.500000", "1500000000 counts",
// "1,500.00 ms" or "1,500,000.00 µs" (see FormatElapsedTime).
enum TQuillmarTimingFormat : std::uint8_t {
  tfStopwatch,
  tfClockCycles,
  tfMilliseconds,
  tfMicroseconds
};

namespace detail {

// Ends the use of a profiler; never throws (QuillmarProfilers.cpp).
void ReleaseProfiler(TQuillmarProfiler& Profiler) noexcept;

// What both handles share: one engaged pointer, moved and never copied.
class TProfilerHandle {
 public:
  TProfilerHandle() noexcept = default;
  TProfilerHandle(TProfilerHandle&& Other) noexcept
      : FProfiler(std::exchange(Other.FProfiler, nullptr)) {}
  TProfilerHandle& operator=(TProfilerHandle&& Other) noexcept {
    if (this != &Other) {
      Release();
      FProfiler = std::exchange(Other.FProfiler, nullptr);
    }
    return *this;
  }
  TProfilerHandle(const TProfilerHandle&) = delete;
  TProfilerHandle& operator=(const TProfilerHandle&) = delete;
  ~TProfilerHandle() { Release(); }

  // Ends the work now instead of at the end of the scope; later calls and
  // the destructor then do nothing.
  void Release() noexcept {
    if (FProfiler != nullptr) ReleaseProfiler(*std::exchange(FProfiler, nullptr));
  }
  // True until the handle is released or moved from.
  bool Engaged() const noexcept { return FProfiler != nullptr; }

 protected:
  explicit TProfilerHandle(TQuillmarProfiler& Profiler) noexcept : FProfiler(&Profiler) {}
  TQuillmarProfiler* Profiler() const noexcept { return FProfiler; }

 private:
  TQuillmarProfiler* FProfiler = nullptr;
};

}  // namespace detail

// A running method trace.
class [[nodiscard]] IQuillmarMethodTracer : public detail::TProfilerHandle {
 public:
  IQuillmarMethodTracer() noexcept = default;

  // The tracer behind the handle; null when the handle is empty.
  TQuillmarMethodTracer* Tracer() const noexcept;

 private:
  friend class TQuillmarMethodTracerPool;
  explicit IQuillmarMethodTracer(TQuillmarMethodTracer& Tracer) noexcept;
};

// A timer in use. Each Stop after a Start sends one qmmTiming message
// "<elapsed> - <Description>". An empty handle ignores every call and its
// getters give the default values.
class [[nodiscard]] IQuillmarTimer : public detail::TProfilerHandle {
 public:
  IQuillmarTimer() noexcept = default;

  // Starts timing unless running already.
  void Start();
  // When running: stops and sends the timing message; otherwise nothing.
  // Raises EQuillmarProfilingException when the timer's logger has been
  // destroyed (the timer stops all the same).
  void Stop();
  bool AutoStart() const noexcept;
  void SetAutoStart(bool Value) noexcept;
  bool AutoStop() const noexcept;
  void SetAutoStop(bool Value) noexcept;
  TQuillmarTimingFormat TimingFormat() const noexcept;
  void SetTimingFormat(TQuillmarTimingFormat Value) noexcept;
  std::string Description() const;
  void SetDescription(std::string_view Value);

  // The timer behind the handle; null when the handle is empty.
  TQuillmarTimer* Timer() const noexcept;

 private:
  friend class TQuillmarTimerPool;
  explicit IQuillmarTimer(TQuillmarTimer& Timer) noexcept;
};

}  // namespace quillmar
