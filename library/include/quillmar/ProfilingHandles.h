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
// A trace begun while its logger cannot send (it or the manager is
// disabled) takes no pooled tracer: its handle only keeps the logger on the
// logger stack for the scope, and it stays silent even if the logger is
// enabled before the scope ends.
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
class TQuillmarLogger;
class TObject;
class IQuillmarMethodTracer;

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
// Takes a stack-only trace's entry off the logger stack; never throws.
void ReleaseStackEntry(std::uint64_t Ticket) noexcept;

// What both handles share: one engaged pooled profiler, or for a trace on
// a logger that could not send, only the ticket of its logger-stack entry.
// Moved, never copied.
class TProfilerHandle {
 public:
  TProfilerHandle() noexcept = default;
  TProfilerHandle(TProfilerHandle&& Other) noexcept
      : FProfiler(std::exchange(Other.FProfiler, nullptr)),
        FTicket(std::exchange(Other.FTicket, 0)) {}
  TProfilerHandle& operator=(TProfilerHandle&& Other) noexcept {
    if (this != &Other) {
      Release();
      FProfiler = std::exchange(Other.FProfiler, nullptr);
      FTicket = std::exchange(Other.FTicket, 0);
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
    if (FTicket != 0) ReleaseStackEntry(std::exchange(FTicket, 0));
  }
  // True until the handle is released or moved from.
  bool Engaged() const noexcept { return FProfiler != nullptr || FTicket != 0; }

 protected:
  explicit TProfilerHandle(TQuillmarProfiler& Profiler) noexcept : FProfiler(&Profiler) {}
  explicit TProfilerHandle(std::uint64_t StackTicket) noexcept : FTicket(StackTicket) {}
  TQuillmarProfiler* Profiler() const noexcept { return FProfiler; }

 private:
  TQuillmarProfiler* FProfiler = nullptr;
  std::uint64_t FTicket = 0;  // of a stack-only trace; 0: none
};

// TraceMethod on a logger that can send: a pooled tracer, entered.
IQuillmarMethodTracer RequestTracer(TQuillmarLogger& Logger, const TObject* Obj,
                                    std::string_view MethodName,
                                    TQuillmarTraceMethodOption Option,
                                    TQuillmarTimingFormat TimingFormat, bool Collapse);
// TraceMethod on a logger that cannot send: only the logger-stack entry.
IQuillmarMethodTracer StackOnlyTracer(TQuillmarLogger& Logger);

}  // namespace detail

// A running method trace.
class [[nodiscard]] IQuillmarMethodTracer : public detail::TProfilerHandle {
 public:
  IQuillmarMethodTracer() noexcept = default;

  // The tracer behind the handle; null when the handle is empty or
  // stack-only.
  TQuillmarMethodTracer* Tracer() const noexcept;
  // True for a trace begun while its logger could not send: it stands on
  // the logger stack and sends nothing, not even when the logger is enabled
  // before it ends, so no exit ever arrives without its enter.
  bool StackOnly() const noexcept { return Engaged() && Tracer() == nullptr; }

 private:
  friend class TQuillmarMethodTracerPool;
  friend IQuillmarMethodTracer detail::StackOnlyTracer(TQuillmarLogger& Logger);
  explicit IQuillmarMethodTracer(TQuillmarMethodTracer& Tracer) noexcept;
  explicit IQuillmarMethodTracer(std::uint64_t StackTicket) noexcept
      : TProfilerHandle(StackTicket) {}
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
class TQuillmarLogger;
class TObject;
class IQuillmarMethodTracer;
  explicit IQuillmarTimer(TQuillmarTimer& Timer) noexcept;
};

}  // namespace quillmar
