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
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/QuillmarPlatform.h>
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

class TQuillmarLogger : public TComponent {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarLogger)

  // Enabled when the manager is enabled at this moment.
  explicit TQuillmarLogger(TComponent* AOwner = nullptr);
  // Tells the notifiers (last added first), then releases the event-log
  // writer and the logger's own connection (which withdraws its
  // registrations), then leaves its owner.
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

  // Adds Notifier unless it is already there. Not owned.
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

  // Give the logger a connection of its own, withdrawing the registrations
  // of the one it had: the local dispatcher socket, or TCP (default host
  // "localhost", default port 3434).
  void ConnectUsingCopyData(TQuillmarMessageFormat MsgFormat = mfDefault);
  void ConnectUsingTcp(std::string_view Host, std::uint16_t Port,
                       TQuillmarMessageFormat MsgFormat = mfDefault);
  void ConnectUsingTcp(std::string_view Host, TQuillmarMessageFormat MsgFormat = mfDefault);
  void ConnectUsingTcp(TQuillmarMessageFormat MsgFormat = mfDefault);
  // The same with a connection the caller made; the logger owns it.
  void UseConnection(std::unique_ptr<TQuillmarConnection> Connection);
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

  // ---- Value and text sends (QuillmarLoggerValues.cpp) ----

  // One message per call: a text, a formatted text, or a value with its
  // caption as "Msg = <value>". Content qmmText (string lists: qmmStrings),
  // no details, no TypeName unless said. Without a MsgType the type is
  // qmmInfo; SendNote, SendWarning, SendError and SendReminder fix theirs.
  // Msg is never a pattern, so a "%" in it goes out as written. Numbers,
  // money and dates follow the process's FormatSettings(). Views are read
  // during the call only.
  //
  //   Logger.Send("Count", 42);               // Count = 42
  //   Logger.Send("Flags", 255u, true);       // Flags = $FF
  //   Logger.Send("Pi", 3.14159L, 2);         // Pi = 3.14
  //   Logger.Send("Name", "Bob");             // Name = Bob
  //   Logger.Send("%d items", {3});           // 3 items
  //   Logger.Send(qmmNote, "Enabled", true);  // Enabled = True, type 8
  //
  // The value forms are templates that take their exact types: a string
  // literal or a pointer never becomes a bool, a braced list is always a
  // format argument list, a double needs its Precision, and every integer
  // type finds one form (a 64-bit unsigned value none: cast it).

  // The integer types the value sends take: signed ones as Integer/Int64,
  // unsigned ones below 32 bits as Word, 32-bit unsigned as Cardinal. bool
  // and the character types are not integers here.
  template <class T>
  static constexpr bool kSendCharType =
      std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
      std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;
  template <class T>
  static constexpr bool kSendSigned =
      std::is_integral_v<T> && std::is_signed_v<T> && !kSendCharType<T>;
  template <class T>
  static constexpr bool kSendWord =
      std::is_integral_v<T> && std::is_unsigned_v<T> && !kSendCharType<T> && sizeof(T) < 4;
  template <class T>
  static constexpr bool kSendCardinal = std::is_same_v<T, std::uint32_t>;
  template <class T>
  static constexpr bool kSendInteger = kSendSigned<T> || kSendWord<T> || kSendCardinal<T>;
  template <class P>
  static constexpr bool kSendWideText = std::is_same_v<P, const char16_t*> ||
                                        std::is_same_v<P, char16_t*> ||
                                        std::is_same_v<P, std::nullptr_t>;

  // Text as it stands.
  void Send(std::string_view Msg) { if (SendAllowed()) SendTextMsg(qmmInfo, Msg, {}); }
  void Send(std::int32_t MsgType, std::string_view Msg) {
    if (SendAllowed()) SendTextMsg(MsgType, Msg, {});
  }
  void SendMsg(std::string_view Msg) { Send(Msg); }
  void SendMsg(std::int32_t MsgType, std::string_view Msg) { Send(MsgType, Msg); }
  void SendNote(std::string_view Msg) { if (SendAllowed()) SendTextMsg(qmmNote, Msg, {}); }
  void SendWarning(std::string_view Msg) { if (SendAllowed()) SendTextMsg(qmmWarning, Msg, {}); }
  void SendError(std::string_view Msg) { if (SendAllowed()) SendTextMsg(qmmError, Msg, {}); }
  void SendReminder(std::string_view Reminder) {
    if (SendAllowed()) SendTextMsg(qmmReminder, Reminder, {});
  }

  // Fmt formatted with Args (Format's language). When they do not fit, the
  // error "<label> Error: Format '<Fmt>' invalid or incompatible with
  // argument" goes out instead (type qmmError), labelled "Send" for Send and
  // "SendFmtMsg" for the others; no exception. Other failures propagate.
  void Send(std::string_view Fmt, TFormatArgs Args) {
    if (SendAllowed()) SendFormatted(qmmInfo, "Send", Fmt, Args);
  }
  void Send(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
    if (SendAllowed()) SendFormatted(qmmInfo, "Send", Fmt, Args);
  }
  void Send(std::int32_t MsgType, std::string_view Fmt, TFormatArgs Args) {
    if (SendAllowed()) SendFormatted(MsgType, "Send", Fmt, Args);
  }
  void Send(std::int32_t MsgType, std::string_view Fmt, std::initializer_list<TVarRec> Args) {
    if (SendAllowed()) SendFormatted(MsgType, "Send", Fmt, Args);
  }
  void SendFmtMsg(std::string_view Fmt, TFormatArgs Args) {
    if (SendAllowed()) SendFormatted(qmmInfo, kFmtLabel, Fmt, Args);
  }
  void SendFmtMsg(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
    if (SendAllowed()) SendFormatted(qmmInfo, kFmtLabel, Fmt, Args);
  }
  void SendFmtMsg(std::int32_t MsgType, std::string_view Fmt, TFormatArgs Args) {
    if (SendAllowed()) SendFormatted(MsgType, kFmtLabel, Fmt, Args);
  }
  void SendFmtMsg(std::int32_t MsgType, std::string_view Fmt, std::initializer_list<TVarRec> Args) {
    if (SendAllowed()) SendFormatted(MsgType, kFmtLabel, Fmt, Args);
  }
  void SendNote(std::string_view Fmt, TFormatArgs Args) {
    if (SendAllowed()) SendFormatted(qmmNote, kFmtLabel, Fmt, Args);
  }
  void SendNote(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
    if (SendAllowed()) SendFormatted(qmmNote, kFmtLabel, Fmt, Args);
  }
  void SendWarning(std::string_view Fmt, TFormatArgs Args) {
    if (SendAllowed()) SendFormatted(qmmWarning, kFmtLabel, Fmt, Args);
  }
  void SendWarning(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
    if (SendAllowed()) SendFormatted(qmmWarning, kFmtLabel, Fmt, Args);
  }
  void SendError(std::string_view Fmt, TFormatArgs Args) {
    if (SendAllowed()) SendFormatted(qmmError, kFmtLabel, Fmt, Args);
  }
  void SendError(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
    if (SendAllowed()) SendFormatted(qmmError, kFmtLabel, Fmt, Args);
  }
  void SendReminder(std::string_view Fmt, TFormatArgs Args) {
    if (SendAllowed()) SendFormatted(qmmReminder, kFmtLabel, Fmt, Args);
  }
  void SendReminder(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
    if (SendAllowed()) SendFormatted(qmmReminder, kFmtLabel, Fmt, Args);
  }

  // "Msg = Value".
  void Send(std::string_view Msg, std::string_view Value) {
    if (SendAllowed()) SendStringValue(qmmInfo, Msg, Value);
  }
  void Send(std::int32_t MsgType, std::string_view Msg, std::string_view Value) {
    if (SendAllowed()) SendStringValue(MsgType, Msg, Value);
  }
  // A Char, one UTF-16 unit (a char is read as Latin-1); a lone surrogate
  // has no UTF-8 form and goes out as U+FFFD.
  template <class C> requires(std::is_same_v<C, char16_t> || std::is_same_v<C, char>)
  void Send(std::string_view Msg, C Value) {
    if (SendAllowed()) SendCharValue(qmmInfo, Msg, CharUnit(Value));
  }
  template <class C> requires(std::is_same_v<C, char16_t> || std::is_same_v<C, char>)
  void Send(std::int32_t MsgType, std::string_view Msg, C Value) {
    if (SendAllowed()) SendCharValue(MsgType, Msg, CharUnit(Value));
  }
  // A PWideChar: the UTF-16 text up to its NUL; null (nullptr too) gives
  // "Msg = ".
  template <class P> requires kSendWideText<P>
  void Send(std::string_view Msg, P Value) {
    if (SendAllowed()) SendWideValue(qmmInfo, Msg, WideView(Value));
  }
  template <class P> requires kSendWideText<P>
  void Send(std::int32_t MsgType, std::string_view Msg, P Value) {
    if (SendAllowed()) SendWideValue(MsgType, Msg, WideView(Value));
  }
  // Integer, Int64 and Word in signed decimal: "Msg = -42".
  template <class T> requires(kSendSigned<T> || kSendWord<T>)
  void Send(std::string_view Msg, T Value) {
    if (SendAllowed()) SendIntegerValue(qmmInfo, Msg, Value);
  }
  template <class T> requires(kSendSigned<T> || kSendWord<T>)
  void Send(std::int32_t MsgType, std::string_view Msg, T Value) {
    if (SendAllowed()) SendIntegerValue(MsgType, Msg, Value);
  }
  // Cardinal in unsigned decimal, or with AsHex as "$" and upper-case
  // hexadecimal. Given AsHex, any integer up to 32 bits is taken as a
  // Cardinal (two's complement: -1 is $FFFFFFFF).
  template <class T> requires kSendCardinal<T>
  void Send(std::string_view Msg, T Value) {
    if (SendAllowed()) SendCardinalValue(qmmInfo, Msg, Value, false);
  }
  template <class T> requires kSendCardinal<T>
  void Send(std::int32_t MsgType, std::string_view Msg, T Value) {
    if (SendAllowed()) SendCardinalValue(MsgType, Msg, Value, false);
  }
  template <class T> requires(kSendInteger<T> && sizeof(T) <= 4)
  void Send(std::string_view Msg, T Value, bool AsHex) {
    if (SendAllowed()) SendCardinalValue(qmmInfo, Msg, static_cast<std::uint32_t>(Value), AsHex);
  }
  template <class T> requires(kSendInteger<T> && sizeof(T) <= 4)
  void Send(std::int32_t MsgType, std::string_view Msg, T Value, bool AsHex) {
    if (SendAllowed()) SendCardinalValue(MsgType, Msg, static_cast<std::uint32_t>(Value), AsHex);
  }
  // Extended, grouped, with Precision decimals (0 to 18; any other gives
  // 2), ties away from zero: "Total = 1,234,567.9".
  template <class F> requires std::is_floating_point_v<F>
  void Send(std::string_view Msg, F Value, std::int32_t Precision) {
    if (SendAllowed()) SendExtendedValue(qmmInfo, Msg, Value, Precision);
  }
  template <class F> requires std::is_floating_point_v<F>
  void Send(std::int32_t MsgType, std::string_view Msg, F Value, std::int32_t Precision) {
    if (SendAllowed()) SendExtendedValue(MsgType, Msg, Value, Precision);
  }
  template <class F> requires std::is_floating_point_v<F>
  void Send(std::string_view Msg, F Value) = delete;  // give a Precision
  template <class F> requires std::is_floating_point_v<F>
  void Send(std::int32_t MsgType, std::string_view Msg, F Value) = delete;
  // "Msg = True"; no " =" after an empty Msg or one ending in "=" or ":"
  // ("Done= False", " True").
  template <class B> requires std::is_same_v<B, bool>
  void Send(std::string_view Msg, B Expression) {
    if (SendAllowed()) SendBooleanValue(qmmInfo, Msg, Expression);
  }
  template <class B> requires std::is_same_v<B, bool>
  void Send(std::int32_t MsgType, std::string_view Msg, B Expression) {
    if (SendAllowed()) SendBooleanValue(MsgType, Msg, Expression);
  }
  // "Msg is Assigned." or "Msg is *NOT* Assigned.".
  void SendAssigned(std::string_view Msg, const void* Value) {
    if (SendAllowed()) SendAssignedValue(qmmInfo, Msg, Value);
  }
  void SendAssigned(std::int32_t MsgType, std::string_view Msg, const void* Value) {
    if (SendAllowed()) SendAssignedValue(MsgType, Msg, Value);
  }
  // Money as "%m": "Total = $1,234.57".
  void SendCurrency(std::string_view Msg, Currency Value) {
    if (SendAllowed()) SendCurrencyValue(qmmInfo, Msg, Value);
  }
  void SendCurrency(std::int32_t MsgType, std::string_view Msg, Currency Value) {
    if (SendAllowed()) SendCurrencyValue(MsgType, Msg, Value);
  }
  // Formatted with Fmt, else DateTimeFormat(), else "c". A value the date
  // functions cannot take raises EConvertError and nothing is sent.
  void SendDateTime(std::string_view Msg, TDateTime Value, std::string_view Fmt = {}) {
    if (SendAllowed()) SendDateTimeValue(qmmInfo, Msg, Value, Fmt);
  }
  void SendDateTime(std::int32_t MsgType, std::string_view Msg, TDateTime Value,
                    std::string_view Fmt = {}) {
    if (SendAllowed()) SendDateTimeValue(MsgType, Msg, Value, Fmt);
  }
  // "Msg = ( X, Y )", "Msg = ( x, y )", "Msg = ( Left, Top, Right, Bottom )".
  void Send(std::string_view Msg, TPoint Value) {
    if (SendAllowed()) SendCoordinates(qmmInfo, Msg, {Value.X, Value.Y});
  }
  void Send(std::int32_t MsgType, std::string_view Msg, TPoint Value) {
    if (SendAllowed()) SendCoordinates(MsgType, Msg, {Value.X, Value.Y});
  }
  void Send(std::string_view Msg, TSmallPoint Value) {
    if (SendAllowed()) SendCoordinates(qmmInfo, Msg, {Value.x, Value.y});
  }
  void Send(std::int32_t MsgType, std::string_view Msg, TSmallPoint Value) {
    if (SendAllowed()) SendCoordinates(MsgType, Msg, {Value.x, Value.y});
  }
  void Send(std::string_view Msg, const TRect& Value) {
    if (SendAllowed())
      SendCoordinates(qmmInfo, Msg, {Value.Left, Value.Top, Value.Right, Value.Bottom});
  }
  void Send(std::int32_t MsgType, std::string_view Msg, const TRect& Value) {
    if (SendAllowed())
      SendCoordinates(MsgType, Msg, {Value.Left, Value.Top, Value.Right, Value.Bottom});
  }
  // A string list: MsgText Msg, content qmmStrings, the items as details
  // lines, TypeName the list's class name ("TStringList"). Strings given as
  // a span or vector have no class: their TypeName is empty.
  void Send(std::string_view Msg, const TStrings& List) {
    if (SendAllowed()) SendMsgDetails(qmmInfo, qmmStrings, Msg, List, List.ClassName());
  }
  void Send(std::int32_t MsgType, std::string_view Msg, const TStrings& List) {
    if (SendAllowed()) SendMsgDetails(MsgType, qmmStrings, Msg, List, List.ClassName());
  }
  void Send(std::string_view Msg, std::span<const std::string> List) {
    if (SendAllowed()) SendMsgDetails(qmmInfo, qmmStrings, Msg, List, {});
  }
  void Send(std::int32_t MsgType, std::string_view Msg, std::span<const std::string> List) {
    if (SendAllowed()) SendMsgDetails(MsgType, qmmStrings, Msg, List, {});
  }

 private:
  static constexpr std::string_view kFmtLabel = "SendFmtMsg";
  static constexpr char16_t CharUnit(char16_t Value) noexcept { return Value; }
  static constexpr char16_t CharUnit(char Value) noexcept {
    return static_cast<unsigned char>(Value);
  }
  static std::u16string_view WideView(const char16_t* Value) noexcept {
    return Value != nullptr ? std::u16string_view(Value) : std::u16string_view();
  }
  // The cores of the value sends; callers have tested SendAllowed().
  void SendFormatted(std::int32_t MsgType, std::string_view Label, std::string_view Fmt,
                     TFormatArgs Args);
  void SendStringValue(std::int32_t MsgType, std::string_view Msg, std::string_view Value);
  void SendCharValue(std::int32_t MsgType, std::string_view Msg, char16_t Value);
  void SendWideValue(std::int32_t MsgType, std::string_view Msg, std::u16string_view Value);
  void SendIntegerValue(std::int32_t MsgType, std::string_view Msg, std::int64_t Value);
  void SendCardinalValue(std::int32_t MsgType, std::string_view Msg, std::uint32_t Value,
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

 public:

  // ---- Flow: SendIf, checkpoints, separators, Assert, exceptions (QuillmarLoggerFlow.cpp) ----

  // SendIf: when Expression is true, exactly the Send of the remaining
  // arguments; otherwise nothing at all (a format that does not fit its
  // arguments is not even looked at). Expression must be a bool, so that a
  // forgotten Expression or a pointer cannot pass for one. The integer form
  // takes every integer the Send of an integer takes.
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::string_view Msg) { if (Expression) Send(Msg); }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::int32_t MsgType, std::string_view Msg) {
    if (Expression) Send(MsgType, Msg);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::string_view Fmt, TFormatArgs Args) {
    if (Expression) Send(Fmt, Args);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::string_view Fmt, std::initializer_list<TVarRec> Args) {
    if (Expression) Send(Fmt, Args);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::int32_t MsgType, std::string_view Fmt, TFormatArgs Args) {
    if (Expression) Send(MsgType, Fmt, Args);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::int32_t MsgType, std::string_view Fmt,
              std::initializer_list<TVarRec> Args) {
    if (Expression) Send(MsgType, Fmt, Args);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::string_view Msg, std::string_view Value) {
    if (Expression) Send(Msg, Value);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::int32_t MsgType, std::string_view Msg, std::string_view Value) {
    if (Expression) Send(MsgType, Msg, Value);
  }
  template <class B, class T> requires(std::is_same_v<B, bool> && kSendInteger<T>)
  void SendIf(B Expression, std::string_view Msg, T Value) {
    if (Expression) Send(Msg, Value);
  }
  template <class B, class T> requires(std::is_same_v<B, bool> && kSendInteger<T>)
  void SendIf(B Expression, std::int32_t MsgType, std::string_view Msg, T Value) {
    if (Expression) Send(MsgType, Msg, Value);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::string_view Msg, const TStrings& List) {
    if (Expression) Send(Msg, List);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::int32_t MsgType, std::string_view Msg, const TStrings& List) {
    if (Expression) Send(MsgType, Msg, List);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::string_view Msg, std::span<const std::string> List) {
    if (Expression) Send(Msg, List);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendIf(B Expression, std::int32_t MsgType, std::string_view Msg,
              std::span<const std::string> List) {
    if (Expression) Send(MsgType, Msg, List);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendDateTimeIf(B Expression, std::string_view Msg, TDateTime Value,
                      std::string_view Fmt = {}) {
    if (Expression) SendDateTime(Msg, Value, Fmt);
  }
  template <class B> requires std::is_same_v<B, bool>
  void SendDateTimeIf(B Expression, std::int32_t MsgType, std::string_view Msg, TDateTime Value,
                      std::string_view Fmt = {}) {
    if (Expression) SendDateTime(MsgType, Msg, Value, Fmt);
  }

  // "<Category>: Check Point #<n>" (type qmmCheckPoint), the manager's
  // AppName standing in for an empty Category. The counter rises first, so
  // the first checkpoint is #1; a disabled logger neither sends nor counts.
  // Callers that add checkpoints to one logger from several threads get
  // distinct numbers, though not always in the order the messages arrive.
  void AddCheckPoint();
  // Back to 0, whether or not the logger is enabled. Sends nothing.
  void ResetCheckPoint() noexcept { ResetCheckPointCounter(); }
  // A separator line in the viewer: an empty message of type qmmSeparator,
  // or qmmResetSeparator.
  void AddSeparator() { if (SendAllowed()) SendTextMsg(qmmSeparator, {}, {}); }
  void AddResetSeparator() { if (SendAllowed()) SendTextMsg(qmmResetSeparator, {}, {}); }
  // A false Expression sends Msg as an error (SendError); nothing is raised.
  void Assert(bool Expression, std::string_view Msg) { if (!Expression) SendError(Msg); }

  // Type qmmException: the text is E's message (after Msg and ": " when Msg
  // is not empty), the TypeName E's class name (ExceptionClassName), the
  // details E's description, at most 1024 UTF-16 units:
  //
  //   Exception EConvertError in module Demo at 001A2B3C.<CR><LF>
  //   'abc' is not a valid integer value.<CR><LF>
  //
  // C++ keeps no code address for a thrown exception, so the module is the
  // one holding the type information the process uses for E's dynamic class
  // (the program, or the shared library defining the class; the linker may
  // have copied a library's into the program), and the address is that of
  // the type information less the module's load address. When no module is
  // found: the program's file name and 00000000. A "." closes a message
  // that is not empty and lacks one. Neither raises nor swallows anything.
  void SendException(const std::exception& E);
  void SendException(std::string_view Msg, const std::exception& E);
  // SendException(E), in the shape of an application's unhandled-exception
  // event; Sender is ignored.
  void ExceptionHandler(TObject* Sender, const std::exception& E);

  // ---- Scratch pad: Write (QuillmarLoggerScratchPad.cpp) ----

  // Each Write updates one line of the viewer's scratch pad: a message of
  // type qmmScratchPad whose text is LineID, "@" and the line's new text.
  // LineID goes out as given ("@" and letter case included). The forms with
  // a caption Msg write Msg, " = " and the value; the others the value
  // alone. Numbers follow the process's format settings, as Format does.
  //
  //   Logger.Write("Counter", "Count", 5);        // Counter@Count = 5
  //   Logger.Write("Mouse Cursor", TPoint{12, 7}); // Mouse Cursor@( 12, 7 )
  //   Logger.Write("Status", "%d of %d", {3, 9});  // Status@3 of 9

  // The integer types the integer Write takes: every signed one, and the
  // unsigned ones up to 32 bits. bool and the character types are not
  // integers here.
  template <class T>
  static constexpr bool kWriteInteger =
      std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
      !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
      !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
      (std::is_signed_v<T> || sizeof(T) <= sizeof(std::uint32_t));

  void Write(std::string_view LineID, std::string_view Value);
  void Write(std::string_view LineID, std::string_view Msg, std::string_view Value);
  // Fmt formatted with Args. When they do not fit, no line is written and an
  // error message (type qmmError) goes out instead: "Write Error: Format
  // '<Fmt>' invalid or incompatible with argument". Other failures raise.
  void Write(std::string_view LineID, std::string_view Fmt, TFormatArgs Args);
  void Write(std::string_view LineID, std::string_view Fmt, std::initializer_list<TVarRec> Args);
  // Signed integers in decimal ("%d": Integer, Int64), unsigned ones as
  // "%u". Templates, so that every integer type finds its form without an
  // ambiguity (long long, unsigned) and a character or a TColor never
  // passes for an integer.
  template <class T>
    requires kWriteInteger<T>
  void Write(std::string_view LineID, T Value) {
    if (!SendAllowed()) return;
    WriteLine(std::is_signed_v<T> ? "%s@%d" : "%s@%u", {LineID, Value});
  }
  template <class T>
    requires kWriteInteger<T>
  void Write(std::string_view LineID, std::string_view Msg, T Value) {
    if (!SendAllowed()) return;
    WriteLine(std::is_signed_v<T> ? "%s@%s = %d" : "%s@%s = %u", {LineID, Msg, Value});
  }
  // A Cardinal: "$" and upper-case hexadecimal digits when AsHex, else the
  // decimal.
  void Write(std::string_view LineID, std::uint32_t Value, bool AsHex);
  void Write(std::string_view LineID, std::string_view Msg, std::uint32_t Value, bool AsHex);
  // Grouped, with Precision decimals (0 to 18; any other value gives 2).
  void Write(std::string_view LineID, long double Value, int Precision);
  void Write(std::string_view LineID, std::string_view Msg, long double Value, int Precision);
  // "True" or "False"; after a non-empty Msg, " =" unless Msg ends in "="
  // or ":", then " True" or " False". Only a bool matches: a pointer or a
  // string literal never becomes one.
  template <class B>
    requires std::is_same_v<B, bool>
  void Write(std::string_view LineID, B Value) {
    if (!SendAllowed()) return;
    WriteBoolean(LineID, {}, Value);
  }
  template <class B>
    requires std::is_same_v<B, bool>
  void Write(std::string_view LineID, std::string_view Msg, B Value) {
    if (!SendAllowed()) return;
    WriteBoolean(LineID, Msg, Value);
  }
  // "( X, Y )", "( x, y )" and "( Left, Top, Right, Bottom )".
  void Write(std::string_view LineID, TPoint Value);
  void Write(std::string_view LineID, std::string_view Msg, TPoint Value);
  void Write(std::string_view LineID, TSmallPoint Value);
  void Write(std::string_view LineID, std::string_view Msg, TSmallPoint Value);
  void Write(std::string_view LineID, const TRect& Value);
  void Write(std::string_view LineID, std::string_view Msg, const TRect& Value);
  // The colour's name and RGB channels, "clRed( 255, 0, 0 )" (a system
  // colour shows its current value); a non-empty Msg and ": " before it.
  void WriteColor(std::string_view LineID, TColor Value);
  void WriteColor(std::string_view LineID, std::string_view Msg, TColor Value);
  // Money in the locale's currency format ("%m").
  void WriteCurrency(std::string_view LineID, Currency Value);
  void WriteCurrency(std::string_view LineID, std::string_view Msg, Currency Value);
  // Formatted with Fmt, or with DateTimeFormat() when Fmt is empty.
  void WriteDateTime(std::string_view LineID, TDateTime Value, std::string_view Fmt = {});
  void WriteDateTime(std::string_view LineID, std::string_view Msg, TDateTime Value,
                     std::string_view Fmt = {});

 private:
  // The cores every Write ends in; callers have tested SendAllowed().
  void WriteLine(std::string_view Pattern, std::initializer_list<TVarRec> Args);
  void WriteBoolean(std::string_view LineID, std::string_view Msg, bool Value);

 public:
  // ---- Keys and mouse (QuillmarLoggerKeys.cpp) ----

  // An input event as "Msg = <key text>", the key text being the key's name,
  // its code as four upper-case hexadecimal digits and the modifier flags
  // held: "Enter = VK_RETURN ($000D, [ssShift])". A key without a name
  // leaves the name empty: " ($00A0, [])". Without MsgType the message is
  // of type qmmInfo.
  void SendKey(std::string_view Msg, std::uint16_t Key, const TShiftState& Shift);
  void SendKey(std::int32_t MsgType, std::string_view Msg, std::uint16_t Key,
               const TShiftState& Shift);
  // A mouse button is reported as its virtual key: VK_LBUTTON, VK_RBUTTON,
  // VK_MBUTTON.
  void SendMouseButton(std::string_view Msg, TMouseButton Button, const TShiftState& Shift);
  void SendMouseButton(std::int32_t MsgType, std::string_view Msg, TMouseButton Button,
                       const TShiftState& Shift);

  // ---- Method tracing (QuillmarLoggerMethods.cpp) ----

  // Mark the entry to a routine (type qmmEnterMethod) and each way out of
  // it (qmmExitMethod, or qmmExitMethodCollapse for a viewer that folds the
  // routine's messages away). The logger keeps no depth and checks no
  // pairing.
  //
  // With an object, the text is "Class.Method", or "Class( Name ).Method"
  // for a component with a name, and the message's TypeName is the class
  // name; a null Obj gives the form without an object. With a Result, the
  // method name becomes "Method = <Result>" (the standard variant-to-text
  // conversion; empty and null give ""); a Result that has no text (an
  // array, an error code) raises EVariantTypeCastError and nothing is sent.
  //
  //   Logger.EnterMethod(this, "Parse");            // TExpression.Parse
  //   Logger.ExitMethod(this, "Evaluate", 42);      // TExpression.Evaluate = 42
  //
  // Virtual, so that a logger class can shape or route the trace; a form
  // with an object calls the simpler forms through these slots.
  virtual void EnterMethod(std::string_view MethodName);
  virtual void EnterMethod(const TObject* Obj, std::string_view MethodName);
  virtual void ExitMethod(std::string_view MethodName);
  virtual void ExitMethod(const TObject* Obj, std::string_view MethodName);
  virtual void ExitMethod(const TObject* Obj, std::string_view MethodName, const Variant& Result);
  virtual void ExitMethodCollapse(std::string_view MethodName);
  virtual void ExitMethodCollapse(const TObject* Obj, std::string_view MethodName);
  virtual void ExitMethodCollapse(const TObject* Obj, std::string_view MethodName,
                                  const Variant& Result);

  // ---- Colours (QuillmarLoggerColors.cpp) ----

  // "Msg: name = RGB( r, g, b )", content qmmColor, TypeName "TColor", the
  // details red, green and blue one per line. The name is that of Value as
  // given (ColorToString: "clBtnFace", "$00123456"); the channels are those
  // of ColorToRGB(Value), so a system colour shows its current colour.
  void SendColor(std::string_view Msg, TColor Value);
  void SendColor(std::int32_t MsgType, std::string_view Msg, TColor Value);
  // An ARGB value $AARRGGBB: "Msg: name = RGB( r, g, b )  Alpha( a )",
  // content qmmColor, TypeName "ARGB_Color", the details red, green, blue
  // and alpha. The name is the triple's web colour name, else "#RRGGBB".
  void SendColorARGB(std::string_view Msg, TAlphaColor Value);
  void SendColorARGB(std::int32_t MsgType, std::string_view Msg, TAlphaColor Value);

  // ---- Arrays, enumerations and sets (QuillmarLoggerArrays.cpp) ----

  // The elements of an array, one per details line in index order, with
  // content qmmStrings, MsgText Msg and the TypeName of the element type:
  // int32_t TIntegerDynArray, uint32_t TCardinalDynArray, uint16_t
  // TWordDynArray, int16_t TSmallIntDynArray, uint8_t TByteDynArray, int8_t
  // TShortIntDynArray, int64_t TInt64DynArray, float TSingleDynArray, double
  // TDoubleDynArray, bool and TBooleanDynArray TBooleanDynArray, std::string
  // TStringDynArray. Integers in decimal, Booleans "True" or "False", floats
  // as "%.*n" with Precision (0..18 decimals; any other value gives 2). An
  // empty array sends Msg with empty details. Vectors, std::arrays and C
  // arrays convert to the spans; the elements are read during the call only.
  void SendDynArray(std::string_view Msg, std::span<const std::int32_t> DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg,
                    std::span<const std::int32_t> DynArray);
  void SendDynArray(std::string_view Msg, std::span<const std::uint32_t> DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg,
                    std::span<const std::uint32_t> DynArray);
  void SendDynArray(std::string_view Msg, std::span<const std::uint16_t> DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg,
                    std::span<const std::uint16_t> DynArray);
  void SendDynArray(std::string_view Msg, std::span<const std::int16_t> DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg,
                    std::span<const std::int16_t> DynArray);
  void SendDynArray(std::string_view Msg, std::span<const std::uint8_t> DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg,
                    std::span<const std::uint8_t> DynArray);
  void SendDynArray(std::string_view Msg, std::span<const std::int8_t> DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg,
                    std::span<const std::int8_t> DynArray);
  void SendDynArray(std::string_view Msg, std::span<const std::int64_t> DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg,
                    std::span<const std::int64_t> DynArray);
  void SendDynArray(std::string_view Msg, std::span<const float> DynArray, std::int32_t Precision);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg, std::span<const float> DynArray,
                    std::int32_t Precision);
  void SendDynArray(std::string_view Msg, std::span<const double> DynArray, std::int32_t Precision);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg, std::span<const double> DynArray,
                    std::int32_t Precision);
  void SendDynArray(std::string_view Msg, std::span<const bool> DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg, std::span<const bool> DynArray);
  // Booleans stored as bytes, any non-zero byte being True (DynArray.h).
  void SendDynArray(std::string_view Msg, TBooleanDynArray DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg, TBooleanDynArray DynArray);
  void SendDynArray(std::string_view Msg, std::span<const std::string> DynArray);
  void SendDynArray(std::int32_t MsgType, std::string_view Msg,
                    std::span<const std::string> DynArray);

  // "Msg = name", content qmmText, no TypeName, where name is: the decimal
  // value for integer types; "True" or "False" for Boolean and for an
  // enumeration whose base starts below 0; otherwise the identifier at
  // position Value of the base enumeration. A value without an identifier,
  // and a null descriptor, give the decimal value.
  void SendEnum(std::string_view Msg, PTypeInfo EnumTypeInfo, std::int32_t Value);
  void SendEnum(std::int32_t MsgType, std::string_view Msg, PTypeInfo EnumTypeInfo,
                std::int32_t Value);
  // The same for a bool or an enumeration given a descriptor with
  // QUILLMAR_ENUM or QUILLMAR_ENUM_INFO:
  //   SendEnum("BorderStyle", bsSizeable)  ->  BorderStyle = bsSizeable
  template <class E>
    requires(std::is_enum_v<E> || std::is_same_v<E, bool>) &&
            requires(E* p) { QuillmarTypeInfoOf(p); }
  void SendEnum(std::string_view Msg, E Value) {
    if (SendAllowed()) SendEnum(Msg, TypeInfo<E>(), static_cast<std::int32_t>(Value));
  }
  template <class E>
    requires(std::is_enum_v<E> || std::is_same_v<E, bool>) &&
            requires(E* p) { QuillmarTypeInfoOf(p); }
  void SendEnum(std::int32_t MsgType, std::string_view Msg, E Value) {
    if (SendAllowed()) SendEnum(MsgType, Msg, TypeInfo<E>(), static_cast<std::int32_t>(Value));
  }

  // "Msg: [a, b]", or "Msg: [ ]" for an empty set, content qmmText,
  // TypeName the set type's name. Value points at the set's storage, laid
  // out as TypeInfo.h says. Members read as: integers in decimal, character
  // codes 32..127 quoted ('A') and others as #code, enumeration members as
  // SendEnum names them, members of any other type "#invalid value#". When
  // Info is not a set's descriptor, or its element range leaves 0..255 so
  // that no storage could hold it, the error "SendSet Error: Value is not a
  // set" is sent (type qmmError) instead and Value is not read.
  void SendSet(std::string_view Msg, PTypeInfo Info, const void* Value);
  void SendSet(std::int32_t MsgType, std::string_view Msg, PTypeInfo Info, const void* Value);
  // The same for a set type declared with QUILLMAR_SET:
  //   SendSet("Styles", TBorderStyles{bsNone, bsSizeable})  ->  Styles: [bsNone, bsSizeable]
  // and for a bare TSet<E>, whose TypeName is "set of " and E's name.
  template <class S>
    requires requires(S* p, const S& s) { QuillmarTypeInfoOf(p); s.Data(); }
  void SendSet(std::string_view Msg, const S& Value) {
    if (SendAllowed()) SendSet(Msg, TypeInfo<S>(), Value.Data());
  }
  template <class S>
    requires requires(S* p, const S& s) { QuillmarTypeInfoOf(p); s.Data(); }
  void SendSet(std::int32_t MsgType, std::string_view Msg, const S& Value) {
    if (SendAllowed()) SendSet(MsgType, Msg, TypeInfo<S>(), Value.Data());
  }
  template <class E>
  void SendSet(std::string_view Msg, const TSet<E>& Value) {
    if (SendAllowed()) SendSet(Msg, &TSetOf<E>::Info, Value.Data());
  }
  template <class E>
  void SendSet(std::int32_t MsgType, std::string_view Msg, const TSet<E>& Value) {
    if (SendAllowed()) SendSet(MsgType, Msg, &TSetOf<E>::Info, Value.Data());
  }

 private:
  enum class TDynArrayKind : std::uint8_t;
  void SendArrayLines(std::int32_t MsgType, std::string_view Msg, TDynArrayKind Kind,
                      const void* Data, std::size_t Count, std::int32_t Precision);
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

 public:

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
  std::unique_ptr<TQuillmarConnection> FConnection;
  TQuillmarDestination* FDestination = nullptr;  // not owned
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
