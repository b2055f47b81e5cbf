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
// the application sets Enabled again, or until the manager's
// FailureRetryInterval has passed: then the next send tries once more and,
// delivered, switches the logger on again. The first failed delivery and
// the recovery are each reported once to the system log, naming the
// dispatcher's socket or host:port. Delivery never throws. What does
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
#include <quillmar/QuillmarFormatter.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/Images.h>
#include <quillmar/ProfilingHandles.h>
#include <quillmar/RegistryKeys.h>
#include <quillmar/logger/SendTraits.h>
#include <quillmar/rtl/Callback.h>
#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/DynArray.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/Keys.h>
#include <quillmar/rtl/Lock.h>
#include <quillmar/rtl/Strings.h>
#include <quillmar/rtl/TypeInfo.h>
#include <quillmar/rtl/Atomic.h>
#include <quillmar/rtl/Types.h>
#include <quillmar/rtl/Owned.h>
#include <quillmar/rtl/Variant.h>

#include <fmt/core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quillmar {

class TQuillmarDestination;
class TQuillmarLogger;

namespace detail {
// The caption of a scratch-pad write, which may be absent.
struct TCaption {
  constexpr TCaption() noexcept = default;
  constexpr TCaption(std::string_view Value) noexcept : Text(Value), Given(true) {}
  std::string_view Text;
  bool Given = false;
};
}  // namespace detail

// Objects that only some sends take, defined in their own headers: a
// caller holding one has included its header already.
class TCollection;  // quillmar/rtl/Collection.h
class TControl;     // quillmar/rtl/Controls.h
class TStream;      // quillmar/rtl/Streams.h
struct TReflected;  // quillmar/rtl/Reflection.h
// The system log behind LogEvent (quillmar/QuillmarPlatform.h).
class TQMEventLog;
enum TQMEventLogEntryType : int;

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
using TQuillmarSendMsgEvent =
    TCallback<void(TQuillmarLogger& Sender, const TQuillmarMsgData& MsgData, bool& Handled)>;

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

  // False also while a failed delivery keeps the logger off. Setting it
  // either way ends any retry.
  bool Enabled() const noexcept { return FState.load(moRelaxed) == kOn; }
  void SetEnabled(bool Value) noexcept {
    FState.store(Value ? kOn : kOff, moRelaxed);
  }

  const TQuillmarSendMsgEvent& OnSendMsg() const noexcept { return FOnSendMsg; }
  void SetOnSendMsg(TQuillmarSendMsgEvent Value) { FOnSendMsg = std::move(Value); }

  // Raised by AddCheckPoint, cleared by ResetCheckPoint.
  std::int32_t CheckPointCounter() const noexcept {
    return FCheckPointCounter.load(moRelaxed);
  }

  // The first line of every send: this logger and the manager are enabled,
  // or a failed delivery's retry is due. A refused send of a logger that a
  // failed delivery switched off leaves in a tail call that looks at the
  // clock; the inline path makes no call, so callers need no stack frame.
  bool SendAllowed() const noexcept {
    const std::uint8_t state = FState.load(moRelaxed);
    if (state & kSendsBit) return detail::gManagerEnabled.load(moRelaxed);
    if (state != kOff) [[unlikely]] SendRefused(state);
    return false;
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

  // ---- The send families ----
  //
  // Each family's public operations are in a file of its own under
  // quillmar/logger/, read here; its cores are in the private section below
  // and compiled in the source file of the same name under src/logger/.
  // Every send starts with `if (SendAllowed())`, inline, before anything is
  // built. The files declare only public operations and may be read in any
  // order.

#define QUILLMAR_IN_LOGGER_CLASS
#include <quillmar/logger/ValueSends.inc>
#include <quillmar/logger/BracedSends.inc>
#include <quillmar/logger/FlowSends.inc>
#include <quillmar/logger/ScratchPadWrites.inc>
#include <quillmar/logger/KeySends.inc>
#include <quillmar/logger/MethodTracing.inc>
#include <quillmar/logger/ColorSends.inc>
#include <quillmar/logger/ArraySends.inc>
#include <quillmar/logger/ScopedProfiling.inc>
#include <quillmar/logger/ObjectSends.inc>
#include <quillmar/logger/FileSends.inc>
#include <quillmar/logger/VariantSends.inc>
#include <quillmar/logger/CustomDataSends.inc>
#include <quillmar/logger/ImageSends.inc>
#include <quillmar/logger/SystemReports.inc>
#include <quillmar/logger/RegistryReports.inc>
#include <quillmar/logger/WindowReports.inc>
#undef QUILLMAR_IN_LOGGER_CLASS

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
    return FCheckPointCounter.fetch_add(1, moRelaxed) + 1;
  }
  void ResetCheckPointCounter() noexcept { FCheckPointCounter.store(0, moRelaxed); }

  void Notification(TComponent* AComponent, TOperation Operation) override;

 public:
  // Reads, from stored form text, never writes: "DestinationDetails" (a
  // destination string) makes a new destination named QMDestination<n>
  // (the lowest n no component of the logger's owner uses), owned by the
  // logger's owner (by the logger when it has none), and makes it the
  // logger's destination; "HexNumPrefix", "HexViewWidth" and "QuoteChar"
  // are read and dropped. A string the destination rejects raises
  // EReadError naming the line.
  void DefineProperties(TFiler& Filer) override;

 private:
  friend struct detail::TLibrary;

  // Who switched the logger off decides whether it tries again by itself:
  // off by the application; failed (waiting for the retry interval); retry
  // (the next send goes out); retrying (one send is out as the retry).
  // Sends pass in the states with kSendsBit.
  enum : std::uint8_t { kOff = 0, kOn = 1, kFailed = 2, kRetry = 3, kRetrying = 4 };
  static constexpr std::uint8_t kSendsBit = 1;

  // Out of line: counts the refused send and, failed, reads the clock.
  void SendRefused(std::uint8_t State) const noexcept;
  void DeliveryFailed(const TQuillmarConnection* Connection, bool Retry) noexcept;
  void DeliveryRecovered(const TQuillmarConnection* Connection) noexcept;
  void ReportDelivery(std::string_view Msg, TQMEventLogEntryType EntryType) noexcept;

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

  // ---- The send families' cores ----
  // Callers have tested SendAllowed(); each family's are compiled in
  // src/logger/<Family>.cpp.

  // ValueSends.
  static constexpr std::string_view kFmtLabel = "SendFmtMsg";
  static constexpr char16_t CharUnit(char16_t Value) noexcept { return Value; }
  static constexpr char16_t CharUnit(char Value) noexcept {
    return static_cast<unsigned char>(Value);
  }
  static std::u16string_view WideView(const char16_t* Value) noexcept {
    return Value != nullptr ? std::u16string_view(Value) : std::u16string_view();
  }
  void SendFormatted(std::int32_t MsgType, std::string_view Label, std::string_view Fmt,
                     TFormatArgs Args);
  // The error message that replaces a message whose Fmt did not fit its
  // arguments: "<Label> Error: Format '<Fmt>' invalid or incompatible with
  // argument".
  void SendFormatError(std::string_view Label, std::string_view Fmt);
  void SendStringValue(std::int32_t MsgType, std::string_view Msg, std::string_view Value);
  void SendCharValue(std::int32_t MsgType, std::string_view Msg, char16_t Value);
  void SendWideValue(std::int32_t MsgType, std::string_view Msg, std::u16string_view Value);
  void SendIntegerValue(std::int32_t MsgType, std::string_view Msg, std::int64_t Value);
  // Cardinal, and the 64-bit unsigned values sent as it is.
  void SendCardinalValue(std::int32_t MsgType, std::string_view Msg, std::uint64_t Value,
                         bool AsHex);
  void SendExtendedValue(std::int32_t MsgType, std::string_view Msg, long double Value,
                         std::int32_t Precision);
  void SendBooleanValue(std::int32_t MsgType, std::string_view Msg, bool Expression);
  void SendAssignedValue(std::int32_t MsgType, std::string_view Msg, const void* Value);
  void SendCurrencyValue(std::int32_t MsgType, std::string_view Msg, Currency Value);
  void SendDateTimeValue(std::int32_t MsgType, std::string_view Msg, TDateTime Value,
                         std::string_view Fmt);
  void SendCoordinates(std::int32_t MsgType, std::string_view Msg,
                       std::initializer_list<std::int32_t> Values);

  // BracedSends: one compiled core for every argument list.
  void SendBraced(std::int32_t MsgType, fmt::string_view Fmt, fmt::format_args Args);

  // FlowSends.
  void SendCheckPoint();
  void SendExceptionReport(std::string_view Msg, const std::exception& E);

  // ScratchPadWrites. A write without a caption passes kNoCaption and
  // gives "LineID@value"; one with a caption, even an empty one, gives
  // "LineID@Msg = value".
  using TCaption = detail::TCaption;
  static constexpr TCaption kNoCaption{};
  void WriteText(std::string_view LineID, TCaption Msg, std::string_view Value);
  void WriteFormatted(std::string_view LineID, std::string_view Fmt, TFormatArgs Args);
  void WriteInteger(std::string_view LineID, TCaption Msg, std::int64_t Value);
  void WriteCardinal(std::string_view LineID, TCaption Msg, std::uint32_t Value, bool AsHex);
  void WriteExtended(std::string_view LineID, TCaption Msg, long double Value, int Precision);
  void WriteCoordinates(std::string_view LineID, TCaption Msg,
                        std::initializer_list<std::int32_t> Values);
  void WriteCurrencyValue(std::string_view LineID, TCaption Msg, Currency Value);
  void WriteDateTimeValue(std::string_view LineID, TCaption Msg, TDateTime Value,
                          std::string_view Fmt);
  // These two have no captionless form of their own: an empty Msg is none.
  void WriteBoolean(std::string_view LineID, std::string_view Msg, bool Value);
  void WriteColorValue(std::string_view LineID, std::string_view Msg, TColor Value);

  // MethodTracing: the message of a form given an object.
  void SendObjectMethod(std::int32_t MsgType, const TObject& Obj, std::string_view MethodName);

  // KeySends.
  void SendKeyValue(std::int32_t MsgType, std::string_view Msg, std::uint16_t Key,
                    const TShiftState& Shift);

  // ColorSends.
  void SendColorValue(std::int32_t MsgType, std::string_view Msg, TColor Value);
  void SendARGBValue(std::int32_t MsgType, std::string_view Msg, TAlphaColor Value);

  // ImageSends. A null image is the "Not Assigned" error.
  void SendPngImage(std::int32_t MsgType, std::string_view Msg, const TPngImage* PngImage);
  void SendBitmapImage(std::int32_t MsgType, std::string_view Msg, const TBitmap* Bitmap);
  void SendWindowImage(std::int32_t MsgType, std::string_view Msg, std::uint32_t Wnd);
  void SendPngBytes(std::int32_t MsgType, std::string_view Msg, std::string_view Png);

  // SystemReports.
  void SendSystemReport(std::int32_t MsgType);
  void SendVersionReport(std::int32_t MsgType, std::string_view FileName);
  void SendOwnVersionReport(std::int32_t MsgType);
  void SendMemoryReport(std::int32_t MsgType);
  void SendAllocatorReport(std::int32_t MsgType);
  void SendErrorText(std::string_view Msg, std::uint32_t LastError);

  // RegistryReports and WindowReports.
  void SendRegistryKey(std::int32_t MsgType, THKey RootKey, std::string_view Key,
                       bool ProcessSubKeys);
  void SendWindowReport(std::int32_t MsgType, std::string_view Msg, std::uint32_t Wnd);

  // ArraySends. The element type of an array, as the spans and views arrive.
  enum class TDynArrayKind : std::uint8_t {
    Integer, Cardinal, Word, SmallInt, Byte, ShortInt, Int64, Single, Double, Boolean,
    BooleanBytes, String
  };
  void SendArrayLines(std::int32_t MsgType, std::string_view Msg, TDynArrayKind Kind,
                      const void* Data, std::size_t Count, std::int32_t Precision);
  template <class T>
  void SendArray(std::int32_t MsgType, std::string_view Msg, TDynArrayKind Kind,
                 std::span<const T> Values, std::int32_t Precision = 0) {
    SendArrayLines(MsgType, Msg, Kind, Values.data(), Values.size(), Precision);
  }
  void SendEnumValue(std::int32_t MsgType, std::string_view Msg, PTypeInfo EnumTypeInfo,
                     std::int32_t Value);
  void SendSetValue(std::int32_t MsgType, std::string_view Msg, PTypeInfo Info,
                    const void* Value);
  // The descriptor of a TSet<E> that was not declared with QUILLMAR_SET.
  template <class E>
  struct TSetOf {
    static constexpr std::string_view Prefix = "set of ";
    static constexpr std::string_view Element = TypeInfo<E>()->Name;
    static constexpr auto Name = [] {
      std::array<char, Prefix.size() + Element.size()> text{};
      for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = i < Prefix.size() ? Prefix[i] : Element[i - Prefix.size()];
      return text;
    }();
    static constexpr TTypeInfo Info =
        SetType(std::string_view(Name.data(), Name.size()), TypeInfo<E>());
  };

  // ObjectSends. A null view is a missing object. The forms for our own
  // objects reflect them out of line, so that this header needs neither the
  // reflection interface nor the classes' definitions.
  void SendObjectValue(std::int32_t MsgType, std::string_view Msg, const TReflected& Obj);
  void SendObjectValue(std::int32_t MsgType, std::string_view Msg, const TObject* Obj);
  void SendCollectionValue(std::int32_t MsgType, std::string_view Msg,
                           const TReflected& Collection);
  void SendCollectionValue(std::int32_t MsgType, std::string_view Msg,
                           const TCollection* Collection);
  void SendPropertyValue(std::int32_t MsgType, std::string_view Msg, const TReflected& Obj,
                         std::string_view PropName);
  void SendPropertyValue(std::int32_t MsgType, std::string_view Msg, const TObject* Obj,
                         std::string_view PropName);
  void SendComponentText(std::string_view Msg, const TReflected& Component);
  void SendComponentText(std::string_view Msg, const TComponent* Component);
  void SendControlTree(std::int32_t MsgType, std::string_view Msg, const TReflected& Control);
  void SendControlTree(std::int32_t MsgType, std::string_view Msg, const TControl* Control);
  void SendComponentTree(std::int32_t MsgType, std::string_view Msg,
                         const TReflected& Component);
  void SendComponentTree(std::int32_t MsgType, std::string_view Msg, const TComponent* Component);
  void SendParentChain(std::int32_t MsgType, std::string_view Msg, const TReflected& Control);
  void SendParentChain(std::int32_t MsgType, std::string_view Msg, const TControl* Control);
  // An object sent with a custom code (above 100): the custom-data send's
  // business.
  void SendObjectAsCustomData(std::int32_t Code, std::string_view Msg, const TReflected& Obj);
  // "Send Data Error:  <Msg>: Object is nil" / "...: Object has no RTTI";
  // true when Obj can be listed.
  bool CheckObject(std::string_view Msg, const TReflected& Obj);

  // FileSends. Label names the operation in the error texts.
  void SendFileText(std::int32_t MsgType, std::int32_t MsgContent, std::string_view Label,
                    std::string_view Msg, std::string_view FileName);
  void SendStreamText(std::int32_t MsgType, std::string_view Msg, TStream& Stream);
  void SendStreamHex(std::int32_t MsgType, std::string_view Msg, TStream& Stream);
  void SendMemoryHex(std::int32_t MsgType, std::string_view Msg, const void* Buffer,
                     std::int32_t Size);
  void SendFileHex(std::int32_t MsgType, std::string_view Msg, std::string_view FileName);

  // VariantSends.
  void SendVariantValue(std::int32_t MsgType, std::string_view Msg, const Variant& Value);
  void SendVariantArray(std::string_view Msg, const Variant& Value);
  void SendPointerValue(std::int32_t MsgType, std::string_view Msg, const void* Value);

  // CustomDataSends.
  void SendFormatterData(std::int32_t MsgType, std::int32_t MsgContent, std::string_view Msg,
                         const TQuillmarFormatterData& Data);
  void SendSelfFormatted(std::int32_t MsgType, std::string_view Msg,
                         IQuillmarCustomData* CustomData);

  std::string FDispatchID;    // written by the connection, under its lock
  TDateTime FDispatchIDDate;  // the day FDispatchID was made
  // kOff to kRetrying; changed by SendAllowed, a const check, when a retry
  // falls due.
  mutable TAtomic<std::uint8_t> FState;
  // After a failure: when the next retry is due (steady clock, ns), and the
  // messages not delivered since the failure.
  TAtomic<std::int64_t> FRetryAt{0};
  mutable TAtomic<std::uint64_t> FLostSends{0};
  std::string FDateTimeFormat;
  std::string FCategory;
  TColor FCategoryColor = TColor(0x00FFFFFF);
  TColor FCategoryFontColor = TColor(0x00000000);
  TAtomic<std::int32_t> FCheckPointCounter{0};
  TAtomic<std::int64_t> FReadSizeLimit{16 * 1024 * 1024};
  TQuillmarSendMsgEvent FOnSendMsg;
  TLock FEventLogLock;  // guards the lazy creation of FEventLog
  TOwned<TQMEventLog> FEventLog;
  TQuillmarDestination* FDestination = nullptr;  // not owned
  TLock FNotifierLock;  // guards FNotifiers; never held while one is told
  std::vector<IQuillmarFreeNotifier*> FNotifiers;
};

namespace detail {

inline constinit TAtomic<TQuillmarLogger*> gLogger{nullptr};

// Starts the library when needed and returns the global logger.
TQuillmarLogger& StartGlobalLogger();
inline TQuillmarLogger& GlobalLogger() {
  TQuillmarLogger* logger = gLogger.load(moAcquire);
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
