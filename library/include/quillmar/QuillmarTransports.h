// QuillmarTransports: the two ways a message reaches a dispatcher.
//
// Both send one frame per message (kind code, payload length, payload; see
// QuillmarProtocol.h) and read the dispatcher's 4-byte reply. The payload is
// the message's transport packet in UTF-8, or, with MessageFormat()
// mfCompressed, one complete zlib stream of it (kind 0x7F000004 / 0x7F000005).
//
// A transport failure never throws: it is the reply 0. After a time-out or
// any error the link is closed, so that a late reply can never be taken for
// the answer to the next frame; the next message connects again. After a
// time-out, and until a frame is answered again, the withdrawals sent when
// the connection is destroyed are skipped: each would wait as long again.
//
// Thread-safety: any thread may send through a connection; each transport
// serialises its link with a lock of its own, taken inside the connection's
// lock. Settings may be changed at any time and apply from the next exchange.
#pragma once

#include <quillmar/QuillmarConnection.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmar {

namespace detail {
class TLocalLink;
class TTcpLink;
}  // namespace detail

// The local transport: the dispatcher's per-user Unix socket at
// GetDispatcherSocketPath(). The link stays open between messages; before
// every message it is checked, and when the dispatcher went away it is found
// again, or started from GetDispatcherPath() when nothing listens.
class TQuillmarCopyDataConnection : public TQuillmarConnection {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarCopyDataConnection)

  TQuillmarCopyDataConnection();
  // Withdraws the registrations while the link still works, then closes it.
  ~TQuillmarCopyDataConnection() override;

  // Sends SIGTERM to the process at the other end of the link (its pid read
  // from the socket). Does nothing for a connection that never found a
  // dispatcher, for a peer of another user, or when the peer is this process.
  void CloseDispatcher() override;

  // The socket path, as GetDispatcherSocketPath() gives it now.
  std::string DispatcherAddress() const override;

  // How long a dispatcher started on demand may take until its socket
  // accepts. Default 10 s.
  std::chrono::milliseconds DispatcherStartTimeout() const;
  void SetDispatcherStartTimeout(std::chrono::milliseconds Value);
  // How long one frame may take to be written and answered, and to connect
  // to the socket. Default 2 s.
  std::chrono::milliseconds ReplyTimeout() const;
  void SetReplyTimeout(std::chrono::milliseconds Value);

 protected:
  // Keeps or re-opens the link; when nothing listens, starts the configured
  // dispatcher (an existing executable file; a bare name is taken relative
  // to the current folder) and waits until its socket accepts, it exits, or
  // DispatcherStartTimeout() passes, then looks once more.
  bool CheckDispatcher() override;
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override;
  std::uint64_t OpenLink() override;
  TLinkTransmission TransmitOn(const TQuillmarMessage& Msg, std::uint64_t Link) override;
  bool DispatcherStalled() const override;
  detail::TFrameLink* FrameLink() const noexcept override;

 private:
  std::unique_ptr<detail::TLocalLink> FLink;
};

// The TCP transport. Connects on its first message (registrations included),
// trying every IPv4 and IPv6 address of Host, with TCP_NODELAY; stays
// connected; a dropped link is connected again by the next message.
class TQuillmarTcpConnection : public TQuillmarConnection {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarTcpConnection)

  static constexpr std::string_view kDefaultHost = "localhost";
  static constexpr std::uint16_t kDefaultPort = 3434;

  TQuillmarTcpConnection();                        // localhost:3434
  explicit TQuillmarTcpConnection(std::string_view Host);  // Host:3434
  TQuillmarTcpConnection(std::string_view Host, std::uint16_t Port);
  // Withdraws the registrations over this same link, then disconnects.
  ~TQuillmarTcpConnection() override;

  const std::string& Host() const noexcept { return FHost; }
  std::uint16_t Port() const noexcept { return FPort; }
  // host:port, an IPv6 address in brackets.
  std::string DispatcherAddress() const override;

  // Time allowed to connect to one address. Default 5 s. (Name resolution
  // itself is not bounded by it.)
  std::chrono::milliseconds ConnectTimeout() const;
  void SetConnectTimeout(std::chrono::milliseconds Value);
  // How long one frame may take to be written and answered. Default 2 s.
  std::chrono::milliseconds ReplyTimeout() const;
  void SetReplyTimeout(std::chrono::milliseconds Value);

 protected:
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override;
  std::uint64_t OpenLink() override;
  TLinkTransmission TransmitOn(const TQuillmarMessage& Msg, std::uint64_t Link) override;
  bool DispatcherStalled() const override;
  detail::TFrameLink* FrameLink() const noexcept override;

 private:
  const std::string FHost;
  const std::uint16_t FPort;
  std::unique_ptr<detail::TTcpLink> FLink;
};

}  // namespace quillmar
