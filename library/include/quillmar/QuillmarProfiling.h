// QuillmarProfiling: pooled method tracers and timers, and the logger stack.
//
// TQuillmarLogger's TraceMethod, TraceMethodCollapse and Timer hand out
// scoped handles (ProfilingHandles.h) to objects that live in two
// process-wide pools. A request claims the first available object of its
// pool, growing the pool by one only when every object is in use; the
// pools never shrink. While a method tracer runs, its logger stands on the
// process-wide logger stack.
//
//   void TOrders::Load() {
//     auto trace = Log.TraceMethod(this, "Load", tmoTiming);  // enter now
//     auto timer = Log.Timer("Parsing", tfStopwatch);         // starts now
//     ...
//   }  // "00:00:00.250000 - Parsing", then "12.50 ms - TOrders.Load", then exit
//
// Defaults: TraceMethod and TraceMethodCollapse trace without timing
// (tmoTraceOnly), in tfMilliseconds when timing is asked for; Timer takes
// tfMilliseconds and both AutoStart and AutoStop, so one line times a scope.
//
// A tracer's or timer's messages are ordinary sends of its logger: nothing
// goes out while the logger or the manager is disabled, yet a tracer still
// stands on the logger stack for its span. A tracer begun while its logger
// cannot send is silent for its whole span and takes no pooled tracer (see
// ProfilingHandles.h).
//
// The bad day: destroying a logger while a tracer or timer uses it makes
// the object forget the logger; its release then sends nothing through it
// and reports EQuillmarProfilingException ("Quillmar Tracing has
// collapsed. ...") through the global logger instead. A logger that stood
// on the logger stack makes the stack report EQuillmarStackException as it
// is destroyed; its entries become empty ones that no Pop can reach the
// logger through, and each tracer's release takes its emptied entry off.
// Nothing a release does can throw out of the handle's destructor.
//
// Threads: any thread may trace through any logger. A pool claims its
// first available object without a lock (an atomic claim on each object in
// the pool's order) and takes its lock only to grow; the stack guards its
// list with a lock. A claimed object belongs to the
// thread that holds its handle. The stack is one for the whole process, so
// the entries of tracers on different threads interleave on it; a tracer's
// release takes off the entry its own push made (by its ticket; in one
// thread, with scopes nested, that is the top), so no thread takes
// another's.
//
// Lifetime: the stack and the pools are made before the manager and the
// global logger and shut down after them, at exit. Shut-down withdraws
// every registration the pools and the stack hold with loggers still alive;
// the pooled objects themselves stay, so that a handle held by a static
// object or by a thread that outlives main still ends its work, and
// requests made after shut-down still work.
#pragma once

#include <quillmar/ProfilingHandles.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/FormatSettings.h>
#include <quillmar/rtl/Object.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

namespace detail {
struct TProfilingUnit;
}  // namespace detail

// Raised by the profiling objects; the library catches most of them and
// sends them through the global logger.
QUILLMAR_DECLARE_EXCEPTION(EQuillmarProfilingException, Exception);
// Raised by the logger stack.
QUILLMAR_DECLARE_EXCEPTION(EQuillmarStackException, EQuillmarProfilingException);

// The texts of the two errors, each followed by " (Class.Method)".
inline constexpr std::string_view kTracingCollapsed =
    "Quillmar Tracing has collapsed. This is caused when a TQuillmarLogger instance (or "
    "descendent) is freed when it is still being used by the Tracing system.";
inline constexpr std::string_view kLoggerStackEmpty = "Quillmar Logger Stack is Empty.";

// ---- Counter and elapsed-time texts ----

// Counts per second of ReadCounter(): 1,000,000,000 here, or 1000 where the
// system has no high-resolution counter (then ReadCounter() counts
// milliseconds). Read once, when the unit starts.
std::int64_t CounterFrequency() noexcept;
bool HighResolutionCounter() noexcept;
std::int64_t ReadCounter() noexcept;

// The text of Stop - Start counter units:
//   tfStopwatch    "H:MM:SS.uuuuuu", hours of at least two digits, the
//                  microseconds truncated: 1.5 s gives "00:00:01.500000"
//   tfClockCycles  the raw difference and " counts"
//   tfMilliseconds "1,234.57 ms": thousands separators and two decimals as
//                  the process's FormatSettings() give them
//   tfMicroseconds the same in microseconds, with " µs"
// A negative difference (Stop before Start) is written with a leading "-".
std::string FormatElapsedTime(TQuillmarTimingFormat Format, std::int64_t Start, std::int64_t Stop);

namespace detail {
// FormatElapsedTime with the frequency and settings given, for tests.
std::string FormatElapsedTime(TQuillmarTimingFormat Format, std::int64_t Start, std::int64_t Stop,
                              std::int64_t Frequency, const TFormatSettings& Settings);
}  // namespace detail

// ---- The objects ----

class TQuillmarProfilingObject : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarProfilingObject)

 protected:
  // Raises the object's exception class with Msg + " (Class.MethodName)".
  [[noreturn]] void RaiseError(std::string_view Msg, std::string_view MethodName) const;
  // Throws Message as the exception class of this object's errors
  // (EQuillmarProfilingException unless overridden).
  [[noreturn]] virtual void ThrowError(std::string Message) const;
};

enum TQuillmarProfilerState : std::uint8_t { psAvailable, psRequested, psReadyToUse, psInUse };

// A pooled object that runs for one use of a logger at a time.
class TQuillmarProfiler : public TQuillmarProfilingObject, public IQuillmarFreeNotifier {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarProfiler)
  ~TQuillmarProfiler() override;

  TQuillmarProfilerState State() const noexcept { return FState.load(std::memory_order_acquire); }
  bool InUse() const noexcept { return State() != psAvailable; }
  // The logger of the current use; null once that logger is destroyed.
  TQuillmarLogger* Logger() const noexcept { return FLogger.load(std::memory_order_acquire); }
  // Registers this profiler with Value so that it hears of its destruction.
  // A registration stays after the use ends (a later request with the same
  // logger then costs no call into it) until the logger goes or the pool is
  // shut down.
  void SetLogger(TQuillmarLogger* Value);

  // Forgets Logger if it is this profiler's; may come from any thread.
  void FreeNotify(TQuillmarLogger& Logger) override;

  // Begins the use: psReadyToUse to psInUse, then Enter. When Enter throws,
  // the use is undone (the profiler goes back to the pool) and the
  // exception propagates.
  void Acquire();
  // Ends the use: Leave, with anything it raises sent through the global
  // logger's SendException; then the logger is forgotten and the profiler
  // is available again. Nothing when not in use.
  void Release() noexcept;

 protected:
  virtual void Enter() = 0;
  // Raises the collapse error when the logger has been destroyed.
  virtual void Leave();
  // Clears what one use stored; runs after every Leave and failed Enter.
  virtual void Reset() noexcept {}
  // The logger of the current use; raises the collapse error for MethodName
  // when it has been destroyed.
  TQuillmarLogger& RequireLogger(std::string_view MethodName) const;

 private:
  friend class TQuillmarProfilerPool;
  friend class TQuillmarMethodTracerPool;
  friend class TQuillmarTimerPool;
  void SetState(TQuillmarProfilerState Value) noexcept {
    FState.store(Value, std::memory_order_release);
  }
  // psAvailable to psRequested, for one thread only; the acquire pairs
  // with the release that made it available, so the last use's writes are
  // seen.
  bool TryClaim() noexcept {
    TQuillmarProfilerState expected = psAvailable;
    return FState.load(std::memory_order_relaxed) == psAvailable &&
           FState.compare_exchange_strong(expected, psRequested, std::memory_order_acquire,
                                          std::memory_order_relaxed);
  }
  // Puts the profiler back in the pool without Leave: after a request or
  // an Enter that failed.
  void Abandon() noexcept;
  // Takes back every registration (the destructor's first step).
  void Withdraw() noexcept;

  std::atomic<TQuillmarLogger*> FLogger{nullptr};
  std::atomic<TQuillmarProfilerState> FState{psRequested};
  std::mutex FLock;                          // guards FRegistered
  std::vector<TQuillmarLogger*> FRegistered;  // loggers alive that know this profiler
  // The logger registered last while it lives, else null: a request with
  // the same logger as before then takes no lock.
  std::atomic<TQuillmarLogger*> FLastRegistered{nullptr};
  // The next profiler of the pool, in the pool's order; set once, when
  // that one is added.
  std::atomic<TQuillmarProfiler*> FNext{nullptr};
};

class TQuillmarMethodTracer : public TQuillmarProfiler {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarMethodTracer)

  bool Collapse() const noexcept { return FCollapse; }
  const std::string& MethodText() const noexcept { return FMethodText; }
  TQuillmarTraceMethodOption Option() const noexcept { return FOption; }
  TQuillmarTimingFormat TimingFormat() const noexcept { return FTimingFormat; }

 protected:
  // Reads the counter (tmoTiming), completes the method text ("Class(
  // Name ).Text" for any component, named or not; "Class.Text" for other
  // objects), pushes the logger on the stack and sends the enter message.
  void Enter() override;
  // Timing message (tmoTiming), exit or collapse-exit message, pop.
  void Leave() override;
  void Reset() noexcept override;

 private:
  friend class TQuillmarMethodTracerPool;
  bool FCollapse = false;
  std::uint64_t FTicket = 0;  // of this use's stack entry; 0: none
  std::string FMethodText;
  const TObject* FObj = nullptr;  // not owned
  TQuillmarTraceMethodOption FOption = tmoTraceOnly;
  std::int64_t FStart = 0;
  std::int64_t FStop = 0;
  TQuillmarTimingFormat FTimingFormat = tfMilliseconds;
};

class TQuillmarTimer : public TQuillmarProfiler {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarTimer)

  // See IQuillmarTimer.
  void Start() noexcept;
  void Stop();
  bool AutoStart() const noexcept { return FAutoStart; }
  void SetAutoStart(bool Value) noexcept { FAutoStart = Value; }
  bool AutoStop() const noexcept { return FAutoStop; }
  void SetAutoStop(bool Value) noexcept { FAutoStop = Value; }
  TQuillmarTimingFormat TimingFormat() const noexcept { return FTimingFormat; }
  void SetTimingFormat(TQuillmarTimingFormat Value) noexcept { FTimingFormat = Value; }
  const std::string& Description() const noexcept { return FDescription; }
  void SetDescription(std::string_view Value) { FDescription = Value; }

 protected:
  void Enter() override;   // Start when AutoStart
  void Leave() override;   // Stop when AutoStop
  void Reset() noexcept override;

 private:
  bool FAutoStart = true;
  bool FAutoStop = true;
  std::int64_t FStart = 0;
  bool FStarted = false;
  std::int64_t FStop = 0;
  TQuillmarTimingFormat FTimingFormat = tfMilliseconds;
  std::string FDescription;
};

// ---- The pools ----

class TQuillmarProfilerPool : public TQuillmarProfilingObject {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarProfilerPool)
  ~TQuillmarProfilerPool() override;

  int Count() const;
  int TotalInUse() const;

 protected:
  // Fills the pool with InitialCount available profilers.
  void Populate(int InitialCount);
  virtual std::unique_ptr<TQuillmarProfiler> CreateProfiler() const = 0;
  // The first available profiler, else a new one; set to Logger and ready
  // to use.
  TQuillmarProfiler& RequestProfiler(TQuillmarLogger* Logger);

 private:
  friend struct detail::TProfilingUnit;
  TQuillmarProfiler* FindAvailableProfiler();
  TQuillmarProfiler& AddProfiler();
  // Withdraws the registrations of the profilers not in use.
  void ShutDown() noexcept;

  // Claims walk the chain FFirst, FNext... without the lock; it only ever
  // grows at its end, and no profiler leaves it before the pool goes.
  // The lock guards FList (which owns the profilers), FLast and growth.
  mutable std::mutex FLock;
  std::vector<std::unique_ptr<TQuillmarProfiler>> FList;
  std::atomic<TQuillmarProfiler*> FFirst{nullptr};
  TQuillmarProfiler* FLast = nullptr;
};

class TQuillmarMethodTracerPool : public TQuillmarProfilerPool {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarMethodTracerPool)
  explicit TQuillmarMethodTracerPool(int InitialCount) { Populate(InitialCount); }

  // A tracer for Logger, entered. Obj (not owned, may be null) must live
  // until the handle is released; MethodName is copied.
  IQuillmarMethodTracer RequestProfiler(TQuillmarLogger* Logger, const TObject* Obj,
                                        std::string_view MethodName,
                                        TQuillmarTraceMethodOption Option,
                                        TQuillmarTimingFormat TimingFormat, bool Collapse);
  IQuillmarMethodTracer RequestProfiler(TQuillmarLogger* Logger, std::string_view MethodName,
                                        TQuillmarTraceMethodOption Option,
                                        TQuillmarTimingFormat TimingFormat, bool Collapse) {
    return RequestProfiler(Logger, nullptr, MethodName, Option, TimingFormat, Collapse);
  }

 protected:
  std::unique_ptr<TQuillmarProfiler> CreateProfiler() const override;
};

class TQuillmarTimerPool : public TQuillmarProfilerPool {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarTimerPool)
  explicit TQuillmarTimerPool(int InitialCount) { Populate(InitialCount); }

  // A timer for Logger, entered (started when AutoStart).
  IQuillmarTimer RequestProfiler(TQuillmarLogger* Logger, std::string_view Description,
                                 bool AutoStart, bool AutoStop,
                                 TQuillmarTimingFormat TimingFormat);

 protected:
  std::unique_ptr<TQuillmarProfiler> CreateProfiler() const override;
};

// ---- The logger stack ----

// Which loggers the running method tracers use, newest on top; a logger
// may stand more than once. Pop and Peek on an empty stack raise
// EQuillmarStackException ("Quillmar Logger Stack is Empty. (TQuillmarStack.Pop)").
class TQuillmarStack : public TQuillmarProfilingObject, public IQuillmarFreeNotifier {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarStack)
  TQuillmarStack() = default;
  ~TQuillmarStack() override;

  // Each entry gets a ticket of its own, never reused, by which the
  // scoped use that pushed it takes exactly that entry off again.
  using TTicket = std::uint64_t;
  TTicket Push(TQuillmarLogger& Logger);
  // Takes the top entry off; null for an entry whose logger was destroyed.
  TQuillmarLogger* Pop();
  // The top entry; null for an entry whose logger was destroyed.
  TQuillmarLogger* Peek() const;
  int Count() const;
  bool IsEmpty() const { return Count() == 0; }

  // Takes off the topmost entry of Logger (null: of a destroyed logger).
  // False when there is none.
  bool Withdraw(const TQuillmarLogger* Logger) noexcept;
  // Takes off the entry of Ticket, wherever it stands, so that uses on
  // other threads keep their own entries; what a tracer's release does.
  enum class TWithdrawn : std::uint8_t { None, Entry, EmptiedEntry };
  TWithdrawn Withdraw(TTicket Ticket) noexcept;

  // A logger that still stands on the stack is being destroyed: its
  // entries are emptied and EQuillmarStackException reports the collapse.
  // A logger that no longer stands on it is just forgotten.
  void FreeNotify(TQuillmarLogger& Logger) override;

 protected:
  [[noreturn]] void ThrowError(std::string Message) const override;

 private:
  friend struct detail::TProfilingUnit;
  // Takes back every registration with a logger; for the shut-down.
  void ShutDown() noexcept;

  struct TEntry {
    TQuillmarLogger* Logger;  // not owned; null: a destroyed logger
    TTicket Ticket;
  };
  mutable std::mutex FLock;
  std::vector<TEntry> FList;                  // tickets ascending
  std::vector<TQuillmarLogger*> FRegistered;  // loggers alive that know this stack
  TTicket FNextTicket = 1;
};

// ---- The process-wide objects ----

TQuillmarStack& LoggerStack();
TQuillmarMethodTracerPool& MethodTracerPool();  // starts with 10 tracers
TQuillmarTimerPool& TimerPool();                // starts with 5 timers

}  // namespace quillmar
