// QMDispatcher: who is on the other end of a client link.
#pragma once

#include <sys/socket.h>

#include <string>

namespace quillmar::dispatcher {

struct TPeerInfo {
  bool Local = false;           // came in on the per-user local socket
  sockaddr_storage PeerAddr{};  // TCP only: the client's address
  sockaddr_storage OwnAddr{};   // TCP only: our end of the link
  std::string Name;             // for reports: "local socket" or "127.0.0.1:40212"
};

// Fills a TPeerInfo for an accepted TCP socket.
TPeerInfo DescribeTcpPeer(int Fd);

// "address:port" ("[address]:port" for IPv6).
std::string AddressText(const sockaddr_storage& Addr);

// 127.0.0.0/8, ::1, or an IPv4-mapped loopback address.
bool IsLoopback(const sockaddr_storage& Addr);

// Whether a TCP peer is a socket on this machine that belongs to our
// effective user, read from the kernel's socket tables (/proc/net/tcp and
// tcp6). Any doubt gives false.
bool IsSameUserTcpPeer(const TPeerInfo& Peer);

}  // namespace quillmar::dispatcher
