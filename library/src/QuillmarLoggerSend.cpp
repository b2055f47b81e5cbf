// The send pipeline every message of every send family passes through.
#include <quillmar/QuillmarLogger.h>

#include <quillmar/QuillmarDestination.h>

#include <string>

#include "MessageStamp.h"
#include "ThreadScratch.h"

namespace quillmar {
namespace {

// Set while this thread is inside InternalSend, so that a handler or
// formatter that logs cannot recurse into the pipeline or its locks.
thread_local bool tInSend = false;

class TSendGuard {
 public:
  TSendGuard() noexcept { tInSend = true; }
  ~TSendGuard() { tInSend = false; }
  TSendGuard(const TSendGuard&) = delete;
  TSendGuard& operator=(const TSendGuard&) = delete;
};

constexpr std::size_t kKeptMessageBytes = 64 * 1024;

bool IsDispatcherControl(std::int32_t MsgType) noexcept { return MsgType >= 90 && MsgType <= 99; }

// Control characters become visible: [TAB], [LF], [CR], [#n]. UTF-8 keeps
// every byte of a multi-byte character at 0x80 or above, so testing bytes
// is testing characters.
std::string EncodeNonvisible(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (const char c : Text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32)
      out += c;
    else if (code == 9)
      out += "[TAB]";
    else if (code == 10)
      out += "[LF]";
    else if (code == 13)
      out += "[CR]";
    else
      out += "[#" + std::to_string(code) + "]";
  }
  return out;
}

// Everything a message carries about its sender and its moment.
void StampSender(TQuillmarMessage& Msg, const TQuillmarLogger& Logger, TTimeStamp Stamp) {
  detail::StampOrigin(Msg, Logger.Category());
  Msg.SetThreadName(detail::Manager().GetCurrentThreadName());
  Msg.SetTimeStamp(Stamp);
  Msg.SetCategoryColor(Logger.CategoryColor());
  Msg.SetCategoryFontColor(Logger.CategoryFontColor());
}

std::string LinesText(std::span<const std::string> Lines) {
  std::string text;
  for (const std::string& line : Lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

std::int32_t TQuillmarLogger::InternalSend(std::int32_t MsgType, std::int32_t MsgContent,
                                           std::string_view Msg, std::string_view Details,
                                           std::string_view TypeName) {
  if (tInSend) return 0;
  TSendGuard guard;

  // The retry's turn goes to one send; a send that leaves without a verdict
  // (swallowed by OnSendMsg, an exception) hands it on to the next.
  struct TRetryTurn {
    TQuillmarLogger& Logger;
    bool Taken = false;
    ~TRetryTurn() {
      std::uint8_t state = kRetrying;
      if (Taken) Logger.FState.compare_exchange_strong(state, kRetry, moRelaxed);
    }
  } turn{*this};
  std::uint8_t state = FState.load(moRelaxed);
  if (state == kRetry) {
    turn.Taken = FState.compare_exchange_strong(state, kRetrying, moRelaxed);
    if (!turn.Taken) {
      SendRefused(state);
      return 0;
    }
  }
  TQuillmarManager& manager = detail::Manager();

  // One record per thread, cleared rather than made afresh, so that a warm
  // send reuses its buffers; tInSend keeps it to one send at a time.
  TQuillmarMessage fallback;
  TQuillmarMessage& msg = detail::TThreadScratch<TQuillmarMessage>::Get(fallback);
  // A big message's buffers are not kept for the thread's life.
  struct TKeepSmall {
    TQuillmarMessage& Msg;
    ~TKeepSmall() {
      if (Msg.MsgText().capacity() + Msg.Details().capacity() > kKeptMessageBytes)
        Msg = TQuillmarMessage();
    }
  } keepSmall{msg};
  msg.Clear();
  const TTimeStamp stamp = manager.GetTimeStamp();
  bool handled = true;
  if (DoSendMsg(MsgType, MsgContent, Msg, Details, TypeName, stamp, handled) && handled) return 0;

  msg.SetMsgType(MsgType);
  msg.SetMsgContent(MsgContent);
  if (manager.EncodeNonvisibleCharacters())
    msg.SetMsgText(EncodeNonvisible(Msg));
  else
    msg.SetMsgText(Msg);
  msg.SetDetails(Details);
  msg.SetTypeName(TypeName);
  StampSender(msg, *this, stamp);

  TQuillmarConnection* connection = Connection();
  const std::int32_t result =
      connection != nullptr
          ? connection->SendQuillmarMessage(*this, FDispatchID, FDispatchIDDate, msg)
          : 0;
  // Only the retry may switch the logger on again: a send under way since
  // before the failure proves nothing.
  if (result == 0)
    DeliveryFailed(connection, turn.Taken);
  else if (turn.Taken)
    DeliveryRecovered(connection);
  turn.Taken = false;
  return result;
}

bool TQuillmarLogger::DoSendMsg(std::int32_t MsgType, std::int32_t MsgContent,
                                std::string_view Msg, std::string_view Details,
                                std::string_view TypeName, TTimeStamp TimeStamp,
                                bool& Handled) {
  if (!FOnSendMsg || IsDispatcherControl(MsgType)) return false;
  TQuillmarMessage stamped;
  StampSender(stamped, *this, TimeStamp);
  TQuillmarMsgData data;
  data.MsgType = MsgType;
  data.MsgContent = MsgContent;
  data.MsgText = Msg;
  data.Details.SetText(Details);
  data.TypeName = TypeName;
  data.ProcessID = stamped.ProcessID();
  data.ThreadName = stamped.ThreadName();
  data.ComputerName = stamped.ComputerName();
  data.AppName = stamped.AppName();
  data.Category = stamped.Category();
  data.CategoryColor = stamped.CategoryColor();
  data.CategoryFontColor = stamped.CategoryFontColor();
  data.TimeStamp = stamped.TimeStamp();
  FOnSendMsg(*this, data, Handled);
  return true;
}

std::int32_t TQuillmarLogger::SendTextMsg(std::int32_t MsgType, std::string_view Msg,
                                          std::string_view TypeName) {
  return InternalSend(MsgType, qmmText, Msg, {}, TypeName);
}

void TQuillmarLogger::SendLines(std::int32_t MsgType, std::int32_t MsgContent,
                                std::string_view Msg, const TStrings& Details,
                                std::string_view TypeName) {
  InternalSend(MsgType, MsgContent, Msg, Details.Text(), TypeName);
}

void TQuillmarLogger::SendLines(std::int32_t MsgType, std::int32_t MsgContent,
                                std::string_view Msg, std::span<const std::string> Details,
                                std::string_view TypeName) {
  InternalSend(MsgType, MsgContent, Msg, LinesText(Details), TypeName);
}

// The logger's side of the link: the destination and category it sends
// under. The connection itself knows nothing of loggers.
std::int32_t TQuillmarConnection::SendQuillmarMessage(TQuillmarLogger& Logger,
                                                      std::string& DispatchID,
                                                      TDateTime& DispatchIDDate,
                                                      TQuillmarMessage& Msg) {
  TQuillmarDestination* own = Logger.Destination();
  const TQuillmarSender sender{Logger.Category(),
                               own != nullptr ? *own : detail::Manager().DefaultDestination(),
                               DispatchID, DispatchIDDate};
  return SendQuillmarMessage(sender, Msg);
}

}  // namespace quillmar
