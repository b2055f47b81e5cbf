// Blocking client sockets for the benchmarks that talk to a real
// QMDispatcher: connect, and one frame out with its reply back.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <quillmar/QuillmarProtocol.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace quillmar::bench {

inline int ConnectUnix(const std::string& Path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (Path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, Path.data(), Path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

inline int ConnectTcp(std::uint16_t Port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(Port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
  }
  if (fd >= 0) ::close(fd);
  return -1;
}

// One write of the whole frame, then the reply; false unless it accepts.
inline bool PingPong(int Fd, const std::string& FrameBytes) {
  const char* data = FrameBytes.data();
  std::size_t left = FrameBytes.size();
  while (left > 0) {
    const ssize_t n = ::send(Fd, data, left, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  std::uint8_t reply[protocol::kReplySize];
  std::size_t got = 0;
  while (got < sizeof reply) {
    const ssize_t n = ::recv(Fd, reply + got, sizeof reply - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return protocol::GetInt32(reply) != 0;
}

}  // namespace quillmar::bench
