#include <quillmar/QuillmarConnection.h>

#include <quillmar/QuillmarDestination.h>
#include <quillmar/rtl/DateTime.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

#include "MessageStamp.h"

namespace quillmar {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Attempts at one message: links replaced under it by other threads, and the
// one resend of a frame its link ended under, each cost one.
constexpr int kMaxRounds = 4;

// A record for the dispatcher's bookkeeping: identity and category only, no
// time stamp and no thread name.
TQuillmarMessage ControlMessage(std::int32_t MsgType, const std::string& DispatchID,
                                std::string_view Category) {
  TQuillmarMessage msg;
  msg.SetMsgType(MsgType);
  msg.SetDispatchID(DispatchID);
  detail::StampOrigin(msg, Category);
  return msg;
}

}  // namespace

TQuillmarConnection::TQuillmarConnection() = default;

TQuillmarConnection::~TQuillmarConnection() { WithdrawRegistrations(); }

void TQuillmarConnection::SetTodayFunc(TTodayFunc Func) {
  std::lock_guard lock(FLock);
  FTodayFunc = std::move(Func);
}

// The message's own time stamp gives the day without another clock read;
// bookkeeping records carry none and read the clock.
TDateTime TQuillmarConnection::Today(const TQuillmarMessage& Msg) const {
  if (FTodayFunc) return FTodayFunc();
  if (Msg.TimeStamp().Date == 0) return Date();
  return TimeStampToDateTime(TTimeStamp{0, Msg.TimeStamp().Date});
}

void TQuillmarConnection::WithdrawRegistrations() {
  std::lock_guard lock(FLock);
  if (FWithdrawn) return;
  FWithdrawn = true;
  // By index: a withdrawal never adds entries, but stay safe if one did.
  // Once the dispatcher stalled, each withdrawal would wait out the reply
  // time-out once more.
  for (std::size_t i = 0; i < FDestinationCodes.size() && !DispatcherStalled(); ++i)
    UnregisterDestination(FDestinationCodes[i].DispatchID, {});
}

std::int32_t TQuillmarConnection::SendQuillmarMessage(const TQuillmarSender& Sender,
                                                      TQuillmarMessage& Msg) {
  bool resent = false;
  for (int round = 0; round < kMaxRounds; ++round) {
    const TLinkTransmission sent = SendOnce(Sender, Msg);
    if (sent.Outcome == TLinkOutcome::LinkReplaced) continue;  // register on the new one first
    if (sent.Outcome == TLinkOutcome::EndedBeforeReply && !resent) {
      resent = true;  // not taken: once more, on a new link
      continue;
    }
    return sent.Outcome == TLinkOutcome::Replied ? sent.Reply : 0;
  }
  return 0;
}

TLinkTransmission TQuillmarConnection::SendOnce(const TQuillmarSender& Sender,
                                                TQuillmarMessage& Msg) {
  std::uint64_t link = 0;
  {
    std::lock_guard lock(FLock);
    if (!CheckDispatcher() || (link = OpenLink()) == 0) return {};
    const TLinkTransmission registration = EnsureRegistered(Sender, link, Today(Msg));
    if (registration.Outcome != TLinkOutcome::Replied || registration.Reply == 0)
      return registration;
    // Copied under the lock: another thread of the same sender may replace
    // its DispatchID as soon as the lock is released. The record is the
    // sending thread's own, so a warm send copies without allocating.
    Msg.SetDispatchID(Sender.DispatchID);
  }
  return SafeTransmitOn(Msg, link);
}

// Gives the sender a DispatchID registered for its destination on Link.
// Requires FLock.
TLinkTransmission TQuillmarConnection::EnsureRegistered(const TQuillmarSender& Sender,
                                                        std::uint64_t Link, TDateTime Today) {
  std::string& dispatchID = Sender.DispatchID;
  std::size_t index = IndexOf(dispatchID);
  if (dispatchID.empty() || index == kNotFound || Sender.DispatchIDDate.Value < Today.Value - 1.0)
    NewDispatchID(dispatchID, Sender.DispatchIDDate, Today, index);

  const std::int32_t code = Sender.Destination.DestinationCode();
  const TDestinationEntry& entry = FDestinationCodes[index];
  if (entry.Registered && entry.Code == code && entry.Link == Link)
    return {1, TLinkOutcome::Replied};
  if (entry.Registered && entry.Code != code) {
    UnregisterDestination(dispatchID, Sender.Category);
    NewDispatchID(dispatchID, Sender.DispatchIDDate, Today, index);  // the old entry keeps its code
  }
  // Registered for this destination on an earlier link, the same DispatchID
  // is registered again: the dispatcher there may never have seen it.
  const TLinkTransmission sent =
      RegisterDestination(dispatchID, Sender.Category, Sender.Destination, Link);
  if (sent.Outcome == TLinkOutcome::Replied && sent.Reply != 0)
    FDestinationCodes[index] = {dispatchID, code, true, Link};
  return sent;
}

std::string TQuillmarConnection::CreateDispatchID() {
  // A version 4 GUID from the system's random source.
  thread_local std::random_device source;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

void TQuillmarConnection::NewDispatchID(std::string& DispatchID, TDateTime& DispatchIDDate,
                                        TDateTime Today, std::size_t& Index) {
  DispatchID = CreateDispatchID();
  DispatchIDDate = Today;
  FDestinationCodes.push_back({DispatchID, -1, false});
  Index = FDestinationCodes.size() - 1;
}

std::size_t TQuillmarConnection::IndexOf(const std::string& DispatchID) const noexcept {
  for (std::size_t i = 0; i < FDestinationCodes.size(); ++i)
    if (FDestinationCodes[i].DispatchID == DispatchID) return i;
  return kNotFound;
}

TLinkTransmission TQuillmarConnection::RegisterDestination(const std::string& DispatchID,
                                                           std::string_view Category,
                                                           TQuillmarDestination& Destination,
                                                           std::uint64_t Link) {
  Destination.Validate();  // an invalid destination is the caller's to see
  TQuillmarMessage msg = ControlMessage(qmmRegisterDestination, DispatchID, Category);
  msg.SetMsgText(Destination.AsString());
  return SafeTransmitOn(msg, Link);
}

bool TQuillmarConnection::UnregisterDestination(const std::string& DispatchID,
                                                std::string_view Category) {
  const std::size_t index = IndexOf(DispatchID);
  if (index == kNotFound || !FDestinationCodes[index].Registered) return false;
  return SafeTransmit(ControlMessage(qmmUnregisterDestination, DispatchID, Category)) != 0;
}

std::int32_t TQuillmarConnection::SafeTransmit(const TQuillmarMessage& Msg) noexcept {
  try {
    return TransmitMessage(Msg);
  } catch (...) {
    return 0;  // a transport failure is a reply of 0, never an exception
  }
}

TLinkTransmission TQuillmarConnection::SafeTransmitOn(const TQuillmarMessage& Msg,
                                                      std::uint64_t Link) noexcept {
  try {
    return TransmitOn(Msg, Link);
  } catch (...) {
    return {};
  }
}

TLinkTransmission TQuillmarConnection::TransmitOn(const TQuillmarMessage& Msg,
                                                  std::uint64_t /*Link*/) {
  return {TransmitMessage(Msg), TLinkOutcome::Replied};
}

}  // namespace quillmar
