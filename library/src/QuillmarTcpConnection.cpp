#include <quillmar/QuillmarTransports.h>

#include "QuillmarPayload.h"
#include "platform/posix/QuillmarSocket.h"

namespace quillmar {

TQuillmarTcpConnection::TQuillmarTcpConnection()
    : TQuillmarTcpConnection(kDefaultHost, kDefaultPort) {}

TQuillmarTcpConnection::TQuillmarTcpConnection(std::string_view Host)
    : TQuillmarTcpConnection(Host, kDefaultPort) {}

TQuillmarTcpConnection::TQuillmarTcpConnection(std::string_view Host, std::uint16_t Port)
    : FHost(Host), FPort(Port), FEncoder(std::make_unique<detail::TPayloadEncoder>()) {}

TQuillmarTcpConnection::~TQuillmarTcpConnection() {
  WithdrawRegistrations();
  std::lock_guard lock(FMutex);
  CloseLink();
}

std::chrono::milliseconds TQuillmarTcpConnection::ConnectTimeout() const {
  std::lock_guard lock(FSettingsMutex);
  return FConnectTimeout;
}

void TQuillmarTcpConnection::SetConnectTimeout(std::chrono::milliseconds Value) {
  std::lock_guard lock(FSettingsMutex);
  FConnectTimeout = Value;
}

std::chrono::milliseconds TQuillmarTcpConnection::ReplyTimeout() const {
  std::lock_guard lock(FSettingsMutex);
  return FReplyTimeout;
}

void TQuillmarTcpConnection::SetReplyTimeout(std::chrono::milliseconds Value) {
  std::lock_guard lock(FSettingsMutex);
  FReplyTimeout = Value;
}

void TQuillmarTcpConnection::CloseLink() noexcept { detail::CloseSocket(FSocket); }

bool TQuillmarTcpConnection::ConnectClient() {
  // A link the dispatcher closed (it restarted, or dropped us) is replaced
  // before the frame goes out, so the frame is not lost on it.
  if (FSocket >= 0 && detail::LinkBroken(FSocket)) CloseLink();
  if (FSocket < 0) FSocket = detail::ConnectTcp(FHost, FPort, ConnectTimeout());
  return FSocket >= 0;
}

std::int32_t TQuillmarTcpConnection::TransmitMessage(const TQuillmarMessage& Msg) {
  std::lock_guard lock(FMutex);
  try {
    if (!ConnectClient()) return 0;
    const std::string_view frame = FEncoder->BuildFrame(Msg, MessageFormat());
    std::int32_t reply = 0;
    const bool ok = !frame.empty() &&
                    detail::ExchangeFrame(FSocket, frame, detail::DeadlineAfter(ReplyTimeout()), reply);
    FEncoder->Release();
    if (!ok) CloseLink();
    return ok ? reply : 0;
  } catch (...) {
    CloseLink();
    return 0;
  }
}

}  // namespace quillmar
