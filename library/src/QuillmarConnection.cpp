#include <quillmar/QuillmarConnection.h>

#include <quillmar/QuillmarDestination.h>
#include <quillmar/rtl/DateTime.h>

#include <array>
#include <cstdint>
#include <random>

#include "MessageStamp.h"

namespace quillmar {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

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

TDateTime TQuillmarConnection::Today() const { return FTodayFunc ? FTodayFunc() : Date(); }

void TQuillmarConnection::WithdrawRegistrations() {
  std::lock_guard lock(FLock);
  if (FWithdrawn) return;
  FWithdrawn = true;
  // By index: a withdrawal never adds entries, but stay safe if one did.
  for (std::size_t i = 0; i < FDestinationCodes.size(); ++i)
    UnregisterDestination(FDestinationCodes[i].DispatchID, {});
}

std::int32_t TQuillmarConnection::SendQuillmarMessage(const TQuillmarSender& Sender,
                                                      TQuillmarMessage& Msg) {
  std::string& dispatchID = Sender.DispatchID;
  std::string sendID;
  {
    std::lock_guard lock(FLock);
    if (!CheckDispatcher()) return 0;
    std::size_t index = IndexOf(dispatchID);
    if (dispatchID.empty() || index == kNotFound ||
        Sender.DispatchIDDate.Value < Today().Value - 1.0)
      NewDispatchID(dispatchID, Sender.DispatchIDDate, index);

    const std::int32_t code = Sender.Destination.DestinationCode();
    if (!FDestinationCodes[index].Registered || FDestinationCodes[index].Code != code) {
      if (FDestinationCodes[index].Registered) {
        UnregisterDestination(dispatchID, Sender.Category);
        NewDispatchID(dispatchID, Sender.DispatchIDDate, index);  // the old entry keeps its code
      }
      if (!RegisterDestination(dispatchID, Sender.Category, Sender.Destination)) return 0;
      FDestinationCodes[index].Code = code;
      FDestinationCodes[index].Registered = true;
    }
    // Copied under the lock: another thread of the same sender may replace
    // its DispatchID as soon as the lock is released.
    sendID = dispatchID;
  }
  Msg.SetDispatchID(sendID);
  return SafeTransmit(Msg);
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
                                        std::size_t& Index) {
  DispatchID = CreateDispatchID();
  DispatchIDDate = Today();
  FDestinationCodes.push_back({DispatchID, -1, false});
  Index = FDestinationCodes.size() - 1;
}

std::size_t TQuillmarConnection::IndexOf(const std::string& DispatchID) const noexcept {
  for (std::size_t i = 0; i < FDestinationCodes.size(); ++i)
    if (FDestinationCodes[i].DispatchID == DispatchID) return i;
  return kNotFound;
}

bool TQuillmarConnection::RegisterDestination(const std::string& DispatchID,
                                              std::string_view Category,
                                              TQuillmarDestination& Destination) {
  Destination.Validate();  // an invalid destination is the caller's to see
  TQuillmarMessage msg = ControlMessage(qmmRegisterDestination, DispatchID, Category);
  msg.SetMsgText(Destination.AsString());
  return SafeTransmit(msg) != 0;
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

}  // namespace quillmar
