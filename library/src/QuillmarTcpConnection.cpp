#include <quillmar/QuillmarTransports.h>

#include "QuillmarFrameLink.h"

namespace quillmar {
namespace detail {

// A TCP link to Host:Port, trying every address of Host.
class TTcpLink final : public TFrameLink {
 public:
  TTcpLink(std::string_view Host, std::uint16_t Port) : FHost(Host), FPort(Port) {}
  ~TTcpLink() override { EndPipeline(); }

  std::chrono::milliseconds ConnectTimeout() const noexcept { return FConnectTimeout.load(); }
  void SetConnectTimeout(std::chrono::milliseconds Value) noexcept { FConnectTimeout.store(Value); }

 protected:
  TPeer Connect(TSocket& Socket) override {
    return Socket.ConnectTcp(FHost, FPort, ConnectTimeout()) ? TPeer::Open : TPeer::Unusable;
  }
  // Measured: a blocking recv is as fast as the hand-written floor over
  // TCP, where polling first costs a system call more.
  bool KernelWaits() const noexcept override { return true; }

 private:
  const std::string FHost;
  const std::uint16_t FPort;
  std::atomic<std::chrono::milliseconds> FConnectTimeout{std::chrono::milliseconds(5'000)};
};

}  // namespace detail

TQuillmarTcpConnection::TQuillmarTcpConnection()
    : TQuillmarTcpConnection(kDefaultHost, kDefaultPort) {}

TQuillmarTcpConnection::TQuillmarTcpConnection(std::string_view Host)
    : TQuillmarTcpConnection(Host, kDefaultPort) {}

TQuillmarTcpConnection::TQuillmarTcpConnection(std::string_view Host, std::uint16_t Port)
    : FHost(Host), FPort(Port), FLink(std::make_unique<detail::TTcpLink>(Host, Port)) {}

TQuillmarTcpConnection::~TQuillmarTcpConnection() {
  WithdrawRegistrations();
  FLink->EndPipeline();
}

detail::TFrameLink* TQuillmarTcpConnection::FrameLink() const noexcept { return FLink.get(); }

std::string TQuillmarTcpConnection::DispatcherAddress() const {
  const std::string host = FHost.find(':') != std::string::npos ? "[" + FHost + "]" : FHost;
  return host + ":" + std::to_string(FPort);
}

std::chrono::milliseconds TQuillmarTcpConnection::ConnectTimeout() const {
  return FLink->ConnectTimeout();
}

void TQuillmarTcpConnection::SetConnectTimeout(std::chrono::milliseconds Value) {
  FLink->SetConnectTimeout(Value);
}

std::chrono::milliseconds TQuillmarTcpConnection::ReplyTimeout() const {
  return FLink->ReplyTimeout();
}

void TQuillmarTcpConnection::SetReplyTimeout(std::chrono::milliseconds Value) {
  FLink->SetReplyTimeout(Value);
}

// A link the dispatcher closed (it restarted, or dropped us) is replaced
// before the frame goes out, so the frame is not lost on it.
std::int32_t TQuillmarTcpConnection::TransmitMessage(const TQuillmarMessage& Msg) {
  return FLink->Transmit(Msg, MessageFormat()).Reply;
}

std::uint64_t TQuillmarTcpConnection::OpenLink() { return FLink->OpenLink(); }

TLinkTransmission TQuillmarTcpConnection::TransmitOn(const TQuillmarMessage& Msg,
                                                     std::uint64_t Link) {
  return detail::AsTransmission(FLink->Transmit(Msg, MessageFormat(), Link));
}

bool TQuillmarTcpConnection::DispatcherStalled() const { return FLink->Stalled(); }

}  // namespace quillmar
