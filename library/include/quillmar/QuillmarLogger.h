// QuillmarLogger: the object through which application code logs.
//
// A TQuillmarLogger stamps each message with the process's identity, the
// calling thread's name, the time and its own category and colours, and
// hands it to a connection (its own, or the manager's default) which
// registers the logger's destination with the dispatcher before its first
// message. The library makes one global logger, Quillmar:
//
//   Quillmar->SendNote("Started");
//
//   TQuillmarLogger orders;                 // or new TQuillmarLogger(form)
//   orders.SetCategory("Orders");
//   orders.SetDestination(&fileDestination);
//
// Every send first tests the logger's and the manager's Enabled and does no
// work at all when either is off. A message the dispatcher does not accept
// (reply 0, no dispatcher, a network error) switches the logger off until
// the application sets Enabled again; delivery never throws. What does
// throw: EQuillmarInvalidDestination for a destination that fails its
// checks (the logger stays enabled), exceptions of the OnSendMsg handler,
// and EQMEventLogException from the event-log operations.
//
// Threads: a logger may be used from several threads at once. Configure it
// (category, colours, destination, connection, OnSendMsg) before they start.
// A send made on a thread that is already inside a send (an OnSendMsg
// handler that logs, a formatter that logs) returns at once without sending
// and without switching the logger off, so it can neither recurse nor
// deadlock.
#pragma once

#include <quillmar/QuillmarConnection.h>
#include <quillmar/QuillmarConnectionOwner.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/ProfilingHandles.h>
#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/DynArray.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/Keys.h>
#include <quillmar/rtl/Strings.h>
#include <quillmar/rtl/TypeInfo.h>
#include <quillmar/rtl/Types.h>
#include <quillmar/rtl/Variant.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quillmar {

class TQuillmarDestination;
class TQuillmarLogger;

// The copy of a message offered to an OnSendMsg handler. Changing it does
// not change the message that is sent. MsgType and MsgContent are as the
// send passed them, not yet validated; MsgText is not yet encoded.
struct TQuillmarMsgData {
  std::int32_t MsgType = qmmInfo;
  std::int32_t MsgContent = qmmText;
  std::string MsgText;
  TStringList Details;  // the lines of the message's details
  std::uint32_t ProcessID = 0;
  std::string ThreadName;
  std::string ComputerName;
  std::string AppName;
  std::string TypeName;
  std::string Category;
  TColor CategoryColor{};
  TColor CategoryFontColor{};
  TTimeStamp TimeStamp;
};

// Offered every message (dispatcher-control types 90 to 99 excepted) before
// it is sent, on the sending thread. Handled arrives true: a handler that
// leaves it true swallows the message (the send gives 0, the logger stays
// enabled); setting it to false lets the message go on.
using TQuillmarSendMsgEvent = std::function<void(
    TQuillmarLogger& Sender, const TQuillmarMsgData& MsgData, bool& Handled)>;

// Told when a logger it was added to is being destroyed. The logger does
// not own its notifiers and never deletes them.
class IQuillmarFreeNotifier {
 public:
  virtual void FreeNotify(TQuillmarLogger& Logger) = 0;

 protected:
  ~IQuillmarFreeNotifier() = default;
};

class TQuillmarLogger : public TComponent, public TQuillmarConnectionOwner {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarLogger)

  // Enabled when the manager is enabled at this moment.
  explicit TQuillmarLogger(TComponent* AOwner = nullptr);
  // Tells every notifier, last added first (one that raises is reported
  // through the global logger and the rest are still told), then releases
  // the event-log writer and the logger's own connection (which withdraws
  // its registrations), then leaves its owner.
  ~TQuillmarLogger() override;

  // ---- Properties ----

  const std::string& Category() const noexcept { return FCategory; }
  void SetCategory(std::string_view Value) { FCategory = Value; }
  TColor CategoryColor() const noexcept { return FCategoryColor; }  // white
  void SetCategoryColor(TColor Value) noexcept { FCategoryColor = Value; }
  TColor CategoryFontColor() const noexcept { return FCategoryFontColor; }  // black
  void SetCategoryFontColor(TColor Value) noexcept { FCategoryFontColor = Value; }
  // Used by the date-time sends when the caller gives no format; "" means
  // the locale's default.
  const std::string& DateTimeFormat() const noexcept { return FDateTimeFormat; }
  void SetDateTimeFormat(std::string_view Value) { FDateTimeFormat = Value; }

  // The logger's own destination (not owned), or null for the manager's
  // default. When the destination component is destroyed the logger falls
  // back to the default.
  TQuillmarDestination* Destination() const noexcept { return FDestination; }
  void SetDestination(TQuillmarDestination* Value);

  bool Enabled() const noexcept { return FEnabled.load(std::memory_order_relaxed); }
  void SetEnabled(bool Value) noexcept { FEnabled.store(Value, std::memory_order_relaxed); }

  const TQuillmarSendMsgEvent& OnSendMsg() const noexcept { return FOnSendMsg; }
  void SetOnSendMsg(TQuillmarSendMsgEvent Value) { FOnSendMsg = std::move(Value); }

  // Raised by AddCheckPoint, cleared by ResetCheckPoint.
  std::int32_t CheckPointCounter() const noexcept {
    return FCheckPointCounter.load(std::memory_order_relaxed);
  }

  // The first line of every send: this logger and the manager are enabled.
  bool SendAllowed() const noexcept {
    return FEnabled.load(std::memory_order_relaxed) &&
           detail::gManagerEnabled.load(std::memory_order_relaxed);
  }

  // ---- Notifiers ----

  // Adds Notifier unless it is already there. Not owned. Any thread may add
  // and remove notifiers.
  void AddNotifier(IQuillmarFreeNotifier* Notifier);
  void RemoveNotifier(IQuillmarFreeNotifier* Notifier);

  // ---- Core sends ----

  // A message with details given as lines: each line followed by CR LF, the
  // last one included. The first form sends type qmmInfo.
  void SendMsgDetails(std::int32_t MsgContent, std::string_view Msg, const TStrings& Details,
                      std::string_view TypeName) {
    if (SendAllowed()) SendLines(qmmInfo, MsgContent, Msg, Details, TypeName);
  }
  void SendMsgDetails(std::int32_t MsgType, std::int32_t MsgContent, std::string_view Msg,
                      const TStrings& Details, std::string_view TypeName) {
    if (SendAllowed()) SendLines(MsgType, MsgContent, Msg, Details, TypeName);
  }
  void SendMsgDetails(std::int32_t MsgContent, std::string_view Msg,
                      std::span<const std::string> Details, std::string_view TypeName) {
    if (SendAllowed()) SendLines(qmmInfo, MsgContent, Msg, Details, TypeName);
  }
  void SendMsgDetails(std::int32_t MsgType, std::int32_t MsgContent, std::string_view Msg,
                      std::span<const std::string> Details, std::string_view TypeName) {
    if (SendAllowed()) SendLines(MsgType, MsgContent, Msg, Details, TypeName);
  }
  // Asks the viewer to empty its log (type qmmClear).
  void Clear() {
    if (SendAllowed()) SendTextMsg(qmmClear, {}, {});
  }

  // ---- Connection ----

  // ConnectUsingCopyData, ConnectUsingTcp and UseConnection (see
  // QuillmarConnectionOwner.h) give the logger a connection of its own;
  // without one (UseConnection(nullptr) too) it uses the manager's.
  // Back to the manager's default connection.
  void UseQuillmarManagerConnection();

  // Whether the dispatcher program named by GetDispatcherPath() exists.
  bool Installed() const;
  // Ends the dispatcher that the logger's connection found.
  void CloseDispatcher();

  // ---- System event log ----

  // Write to the system log under the source AppName, or AppName:Category
  // when the logger has a category at its first event (later changes of
  // the category do not rename the source). Raise EQMEventLogException
  // when the source cannot be registered.
  void LogEvent(std::string_view Msg, std::uint32_t EventID = 0, std::uint16_t Category = 0);
  void LogWarning(std::string_view Msg, std::uint32_t EventID = 0, std::uint16_t Category = 0);
  void LogError(std::string_view Msg, std::uint32_t EventID = 0, std::uint16_t Category = 0);

  // ---- The send families, one file each ----

#include <quillmar/logger/ValueSends.inc>
#include <quillmar/logger/FlowSends.inc>
#include <quillmar/logger/ScratchPadWrites.inc>
#include <quillmar/logger/KeySends.inc>
#include <quillmar/logger/MethodTracing.inc>
#include <quillmar/logger/ColorSends.inc>
#include <quillmar/logger/ArraySends.inc>

  // ---- Scoped tracers and timers (QuillmarProfiling.h) ----

  // A pooled method tracer for this logger: the enter message now (with
  // Obj: "Class.Method", or "Class( Name ).Method" for any component), the
  // timing message (tmoTiming) and the exit message when the handle goes.
  // TraceMethodCollapse ends with qmmExitMethodCollapse. Obj is not owned
  // and must outlive the handle.
  IQuillmarMethodTracer TraceMethod(std::string_view MethodName,
                                    TQuillmarTraceMethodOption Option = tmoTraceOnly,
                                    TQuillmarTimingFormat TimingFormat = tfMilliseconds);
  IQuillmarMethodTracer TraceMethod(const TObject* Obj, std::string_view MethodName,
                                    TQuillmarTraceMethodOption Option = tmoTraceOnly,
                                    TQuillmarTimingFormat TimingFormat = tfMilliseconds);
  IQuillmarMethodTracer TraceMethodCollapse(std::string_view MethodName,
                                            TQuillmarTraceMethodOption Option = tmoTraceOnly,
                                            TQuillmarTimingFormat TimingFormat = tfMilliseconds);
  IQuillmarMethodTracer TraceMethodCollapse(const TObject* Obj, std::string_view MethodName,
                                            TQuillmarTraceMethodOption Option = tmoTraceOnly,
                                            TQuillmarTimingFormat TimingFormat = tfMilliseconds);
  // A pooled timer for this logger; by default it starts now and sends one
  // qmmTiming message "<elapsed> - <Description>" when the handle goes.
  IQuillmarTimer Timer(std::string_view Description,
                       TQuillmarTimingFormat TimingFormat = tfMilliseconds, bool AutoStart = true,
                       bool AutoStop = true);

 protected:
  // The send pipeline every send ends in: stamps the message, offers it to
  // OnSendMsg, fills the record and hands it to the connection. Returns the
  // dispatcher's reply, 0 when nothing was delivered. Does not test
  // Enabled: callers test SendAllowed() first. A reply of 0 from the
  // connection switches the logger off; a swallowed message or a nested
  // send (see the banner) gives 0 and leaves it on. An invalid destination
  // raises and leaves it on. An invalid MsgType is sent as qmmInfo, an
  // invalid MsgContent as qmmText.
  virtual std::int32_t InternalSend(std::int32_t MsgType, std::int32_t MsgContent,
                                    std::string_view Msg, std::string_view Details,
                                    std::string_view TypeName);
  // A plain-text message: content qmmText, no details.
  std::int32_t SendTextMsg(std::int32_t MsgType, std::string_view Msg, std::string_view TypeName);

  // For the checkpoint operations: raises the counter and returns its new value.
  std::int32_t RaiseCheckPointCounter() noexcept {
    return FCheckPointCounter.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  void ResetCheckPointCounter() noexcept { FCheckPointCounter.store(0, std::memory_order_relaxed); }

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend struct detail::TLibrary;

  void SendLines(std::int32_t MsgType, std::int32_t MsgContent, std::string_view Msg,
                 const TStrings& Details, std::string_view TypeName);
  void SendLines(std::int32_t MsgType, std::int32_t MsgContent, std::string_view Msg,
                 std::span<const std::string> Details, std::string_view TypeName);
  bool DoSendMsg(std::int32_t MsgType, std::int32_t MsgContent, std::string_view Msg,
                 std::string_view Details, std::string_view TypeName, TTimeStamp TimeStamp,
                 bool& Handled);
  TQuillmarConnection* Connection() const noexcept;
  TQMEventLog& GetEventLog();
  void WriteEvent(std::string_view Msg, TQMEventLogEntryType EntryType, std::uint32_t EventID,
                  std::uint16_t Category);
  // Destruction steps 1 to 4; the global logger runs them at shut-down.
  void ReleaseResources() noexcept;
  void ShutDownGlobal() noexcept;
  static void ReportNotifierFailure(const std::exception& E) noexcept;
  IQuillmarFreeNotifier* TakeLastNotifier() noexcept;

  std::string FDispatchID;    // written by the connection, under its lock
  TDateTime FDispatchIDDate;  // the day FDispatchID was made
  std::atomic<bool> FEnabled;
  std::string FDateTimeFormat;
  std::string FCategory;
  TColor FCategoryColor = TColor(0x00FFFFFF);
  TColor FCategoryFontColor = TColor(0x00000000);
  std::atomic<std::int32_t> FCheckPointCounter{0};
  TQuillmarSendMsgEvent FOnSendMsg;
  std::mutex FEventLogLock;  // guards the lazy creation of FEventLog
  std::unique_ptr<TQMEventLog> FEventLog;
  TQuillmarDestination* FDestination = nullptr;  // not owned
  std::mutex FNotifierLock;  // guards FNotifiers; never held while one is told
  std::vector<IQuillmarFreeNotifier*> FNotifiers;
};

namespace detail {

inline constinit std::atomic<TQuillmarLogger*> gLogger{nullptr};

// Starts the library when needed and returns the global logger.
TQuillmarLogger& StartGlobalLogger();
inline TQuillmarLogger& GlobalLogger() {
  TQuillmarLogger* logger = gLogger.load(std::memory_order_acquire);
  return logger != nullptr ? *logger : StartGlobalLogger();
}

struct TLoggerHandle {
  TQuillmarLogger* operator->() const { return &GlobalLogger(); }
  TQuillmarLogger& operator*() const { return GlobalLogger(); }
};

}  // namespace detail

// The global logger. Usable from anywhere, at any time (see QuillmarManager.h).
inline constexpr detail::TLoggerHandle Quillmar{};

}  // namespace quillmar
