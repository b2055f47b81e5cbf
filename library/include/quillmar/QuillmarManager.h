// QuillmarManager: what every logger of the process shares.
//
// One manager exists, reached through the global handle QuillmarManager:
//
//   QuillmarManager->SetEnabled(false);          // the master switch
//   QuillmarManager->SetCurrentThreadName("Worker");
//   QuillmarManager->ConnectUsingTcp("logs.example.org", mfCompressed);
//
// It holds the identity of the process (AppName, ComputerName, ProcessID),
// the clock that stamps messages, the names of threads, the default
// connection and destination of loggers that have none of their own, and the
// switches Enabled, LogAsserts and EncodeNonvisibleCharacters.
//
// Start-up and shut-down: the first use of QuillmarManager, of the global
// logger Quillmar, or of any send starts the library, in this order: the
// manager (its default local connection first, then the default destination
// with only its Viewer member active), then the global logger, then the
// assertion handler. This works from the first line of main and from static
// initialisers of other translation units. At exit the library shuts down in
// reverse: the global logger releases what it holds, then the manager
// disables itself and destroys its default connection, which withdraws its
// registrations at the dispatcher. The two objects themselves stay in memory,
// so a logger used by another static destructor after that finds the master
// switch off and does nothing.
//
// Thread-safety: the switches are atomic and may be flipped from any thread.
// GetTimeStamp and the thread names may be used from any thread. AppName,
// SetDefaultDestination and the ConnectUsing... operations change shared
// objects in place: call them before logging threads start.
#pragma once

#include <quillmar/QuillmarConnection.h>
#include <quillmar/QuillmarConnectionOwner.h>
#include <quillmar/rtl/Lock.h>
#include <quillmar/QuillmarFormatter.h>
#include <quillmar/rtl/Durations.h>
#include <quillmar/rtl/Object.h>
#include <quillmar/rtl/Atomic.h>
#include <quillmar/rtl/Types.h>
#include <quillmar/rtl/Owned.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

class TQuillmarDestination;
class TQuillmarLogger;
class TQuillmarManager;

// What the assertion handler does with a failed assertion.
enum TQuillmarLogAsserts {
  laNormal = 0,    // raise as usual, log nothing
  laQuillmar = 1,  // log, do not raise
  laBoth = 2       // log, then raise
};

namespace detail {

struct TLibrary;

// The manager's master switch. It lives outside the object so that every
// send can test it inline, before the library has even started.
inline constinit TAtomic<bool> gManagerEnabled{true};
inline constinit TAtomic<TQuillmarManager*> gManager{nullptr};

// Starts the library when needed and returns the manager.
TQuillmarManager& StartManager();
inline TQuillmarManager& Manager() {
  TQuillmarManager* manager = gManager.load(moAcquire);
  return manager != nullptr ? *manager : StartManager();
}

// The message clock's arithmetic: Base advanced by Elapsed counter ticks at
// Frequency ticks per second, rounded to the nearest millisecond (halves to
// even), wrapping Time at midnight into Date. Elapsed must not be negative.
TTimeStamp AdvanceTimeStamp(TTimeStamp Base, std::int64_t Elapsed,
                            std::int64_t Frequency) noexcept;

struct TManagerHandle {
  TQuillmarManager* operator->() const { return &Manager(); }
  TQuillmarManager& operator*() const { return Manager(); }
};

}  // namespace detail

class TQuillmarManager : public TObject, public TQuillmarConnectionOwner {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarManager)

  ~TQuillmarManager() override;

  // The executable's file name without folder and extension, unless set.
  const std::string& AppName() const noexcept { return FAppName; }
  void SetAppName(std::string_view Value) { FAppName = Value; }
  // The host name up to its first dot; "" when it cannot be read.
  const std::string& ComputerName() const noexcept { return FComputerName; }
  std::uint32_t ProcessID() const noexcept { return FProcessID; }

  // Used by every logger that has no destination of its own. The object is
  // never replaced, only its settings.
  TQuillmarDestination& DefaultDestination() const noexcept { return *FDefaultDestination; }
  // Copies Value's settings into the default destination; null goes back to
  // the viewer alone.
  void SetDefaultDestination(const TQuillmarDestination* Value);

  TQuillmarLogAsserts LogAsserts() const noexcept {
    return FLogAsserts.load(moRelaxed);
  }
  void SetLogAsserts(TQuillmarLogAsserts Value) noexcept {
    FLogAsserts.store(Value, moRelaxed);
  }
  // The master switch: when off, no logger sends anything.
  bool Enabled() const noexcept { return detail::gManagerEnabled.load(moRelaxed); }
  void SetEnabled(bool Value) noexcept {
    detail::gManagerEnabled.store(Value, moRelaxed);
  }
  // How long a logger that a failed delivery switched off waits before it
  // tries again by itself: the first send after that goes out, and a reply
  // switches the logger on again. 0: it stays off until the application
  // enables it. Default 5 s. A logger the application switched off is never
  // switched on by this.
  std::chrono::milliseconds FailureRetryInterval() const noexcept {
    return std::chrono::milliseconds(FFailureRetryInterval.load(moRelaxed));
  }
  void SetFailureRetryInterval(std::chrono::milliseconds Value) noexcept {
    FFailureRetryInterval.store(Value.count() > 0 ? Value.count() : 0, moRelaxed);
  }
  // When on, loggers show control characters of message texts as [TAB],
  // [CR], [LF] and [#n]; details stay as they are.
  bool EncodeNonvisibleCharacters() const noexcept {
    return FEncodeNonvisibleCharacters.load(moRelaxed);
  }
  void SetEncodeNonvisibleCharacters(bool Value) noexcept {
    FEncodeNonvisibleCharacters.store(Value, moRelaxed);
  }

  // The message clock: one wall-clock reading when the manager was made,
  // advanced by the steady clock since. Never goes backwards and ignores
  // later changes of the system time.
  TTimeStamp GetTimeStamp() const noexcept;

  // The calling thread's name: its id in decimal (the kernel's thread id, as
  // ps and top show it) until SetCurrentThreadName names it. Every thread
  // that asks gets an entry.
  std::string GetCurrentThreadName();
  // Names the calling thread; an empty name goes back to the id.
  void SetCurrentThreadName(std::string_view ThreadName);

  // ConnectUsingCopyData, ConnectUsingTcp and UseConnection (see
  // QuillmarConnectionOwner.h) replace the default connection. Null leaves
  // loggers without a default connection: their sends give 0.

  // The formatter registry that SendCustomData looks in; made on first use.
  // No lock: register before logging threads start (see QuillmarFormatter.h).
  TQuillmarFormatterList& GetFormatterList();
  // Registers FormatterClass for the content code MsgType. A code below
  // qmmReserved (100) is still registered, after an error message from the
  // global logger; a code already registered keeps its first class, and
  // the global logger warns "<new class> warning: <registered class> is
  // already registered for MsgType <code>". A null class raises
  // EInvalidOperation.
  void RegisterCustomFormatter(std::int32_t MsgType, TQuillmarFormatterClass FormatterClass);
  template <class F>
  void RegisterCustomFormatter(std::int32_t MsgType) {
    RegisterCustomFormatter(MsgType, FormatterClass<F>());
  }

 private:
  friend struct detail::TLibrary;
  friend class TQuillmarLogger;

  TQuillmarManager();
  // Disables the manager and destroys the default connection; see the banner.
  void ShutDown();
  // Null only after shut-down.
  TQuillmarConnection* DefaultConnection() const noexcept { return OwnConnection(); }

  // FEnabled is detail::gManagerEnabled.
  std::string FAppName;
  std::string FComputerName;
  std::uint32_t FProcessID = 0;
  struct TThreadMap;  // thread id -> name
  TLock FThreadMapLock;
  TOwned<TThreadMap> FThreadMap;
  TAtomic<TQuillmarLogAsserts> FLogAsserts{laNormal};
  TOwned<TQuillmarDestination> FDefaultDestination;
  TOwned<TQuillmarFormatterList> FFormatterList;
  std::int64_t FBaseCount = 0;
  TTimeStamp FBaseTimeStamp;
  std::int64_t FFrequency = 0;
  bool FHighPerfTiming = false;
  TAtomic<bool> FEncodeNonvisibleCharacters{false};
  // Milliseconds. Long enough that a dispatcher gone for good costs a
  // refused connect per logger only every few seconds, short enough that a
  // restart loses only a few seconds of messages.
  TAtomic<std::int64_t> FFailureRetryInterval{5'000};
};

// The process's manager. Usable from anywhere, at any time (see the banner).
inline constexpr detail::TManagerHandle QuillmarManager{};

}  // namespace quillmar
