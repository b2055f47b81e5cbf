/*
 * Works out who is at the far end of an accepted TCP link, and whether that peer is a process of
 * this effective user on the same machine. DescribeTcpPeer records both ends with getpeername and
 * getsockname. IsSameUserTcpPeer works only for a loopback peer: it puts both ends into the form
 * the kernel prints in /proc/net/tcp or tcp6, finds the row of the peer's own socket, and compares
 * that row's owner uid with geteuid.
 */
#include "Peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quillmar::dispatcher {

namespace {

// One side of a /proc/net/tcp row: the address words as the kernel prints
// them (raw 32-bit words of the network-order address) and the host-order port.
struct TProcEndpoint {
  std::array<std::uint32_t, 4> Words{};
  int WordCount = 0;
  unsigned Port = 0;
};

bool ParseProcEndpoint(const std::string& text, TProcEndpoint& out) {
  const std::size_t colon = text.find(':');
  // An IPv4 row prints one 8-hex-digit word before the colon and an IPv6 row prints four, so the
  // colon sits at 8 or 32; any other position is not a row this code reads.
  if (colon == std::string::npos || (colon != 8 && colon != 32)) return false;
  out.WordCount = static_cast<int>(colon / 8);
  for (int i = 0; i < out.WordCount; ++i) {
    // std::stoul throws on text that is not hex; FindSocketOwner catches that and skips the row.
    out.Words[i] = static_cast<std::uint32_t>(std::stoul(text.substr(i * 8, 8), nullptr, 16));
  }
  out.Port = static_cast<unsigned>(std::stoul(text.substr(colon + 1), nullptr, 16));
  return true;
}

// The address bytes are copied into the 32-bit words as they lie in memory, the same form the
// kernel printed for its own sockets, so words compare without byte swapping; only the port is
// turned to host order. Any other family leaves WordCount 0, which matches no parsed row.
TProcEndpoint EndpointOf(const sockaddr_storage& addr) {
  TProcEndpoint e;
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    e.WordCount = 1;
    std::memcpy(e.Words.data(), &a.sin_addr, 4);
    e.Port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    e.WordCount = 4;
    std::memcpy(e.Words.data(), &a.sin6_addr, 16);
    e.Port = ntohs(a.sin6_port);
  }
  return e;
}

bool SameEndpoint(const TProcEndpoint& a, const TProcEndpoint& b) {
  return a.WordCount == b.WordCount && a.Port == b.Port && a.Words == b.Words;
}

// The owner of the socket whose local end is Local and remote end Remote, or
// -1 when the table has no such row.
long FindSocketOwner(const char* table, const TProcEndpoint& local, const TProcEndpoint& remote) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // column titles
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string slot, localText, remoteText, state, queues, timer, retransmits;
    long uid = -1;
    // The eighth whitespace-separated column is the socket owner's uid; a row that does not read
    // that far is skipped.
    if (!(row >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >>
          uid)) {
      continue;
    }
    TProcEndpoint l, r;
    try {
      if (!ParseProcEndpoint(localText, l) || !ParseProcEndpoint(remoteText, r)) continue;
    } catch (const std::exception&) {
      continue;
    }
    if (SameEndpoint(l, local) && SameEndpoint(r, remote)) return uid;
  }
  return -1;
}

}  // namespace

TPeerInfo DescribeTcpPeer(int Fd) {
  TPeerInfo peer;
  socklen_t len = sizeof(peer.PeerAddr);
  // On failure the address is zeroed, so its family is 0 and AddressText gives "unknown peer".
  if (getpeername(Fd, reinterpret_cast<sockaddr*>(&peer.PeerAddr), &len) != 0) {
    peer.PeerAddr = {};
  }
  len = sizeof(peer.OwnAddr);
  if (getsockname(Fd, reinterpret_cast<sockaddr*>(&peer.OwnAddr), &len) != 0) peer.OwnAddr = {};
  peer.Name = AddressText(peer.PeerAddr);
  return peer;
}

std::string AddressText(const sockaddr_storage& Addr) {
  char host[INET6_ADDRSTRLEN] = "?";
  if (Addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(Addr);
    inet_ntop(AF_INET, &a.sin_addr, host, sizeof(host));
    return std::string(host) + ":" + std::to_string(ntohs(a.sin_port));
  }
  if (Addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(Addr);
    inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof(host));
    return "[" + std::string(host) + "]:" + std::to_string(ntohs(a.sin6_port));
  }
  return "unknown peer";
}

bool IsLoopback(const sockaddr_storage& Addr) {
  if (Addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(Addr);
    return (ntohl(a.sin_addr.s_addr) >> 24) == 127;
  }
  if (Addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(Addr);
    if (IN6_IS_ADDR_LOOPBACK(&a.sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&a.sin6_addr) && a.sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

bool IsSameUserTcpPeer(const TPeerInfo& Peer) {
  if (Peer.Local) return true;
  if (!IsLoopback(Peer.PeerAddr)) return false;
  // The peer's socket has its local end at the peer address and its remote
  // end at ours.
  const TProcEndpoint local = EndpointOf(Peer.PeerAddr);
  const TProcEndpoint remote = EndpointOf(Peer.OwnAddr);
  // The table is picked by the peer's family, since both ends of a loopback link share it.
  const char* table = Peer.PeerAddr.ss_family == AF_INET6 ? "/proc/net/tcp6" : "/proc/net/tcp";
  const long uid = FindSocketOwner(table, local, remote);
  // A uid of -1 means no row matched; the uid >= 0 test keeps it from being cast and compared.
  return uid >= 0 && static_cast<uid_t>(uid) == geteuid();
}

}  // namespace quillmar::dispatcher
