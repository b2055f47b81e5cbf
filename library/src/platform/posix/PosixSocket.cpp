#include "platform/Socket.h"

#include "platform/posix/QuillmarSysCalls.h"
#include <quillmar/QuillmarProtocol.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/un.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillmar::detail {
namespace {

using Clock = std::chrono::steady_clock;

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;  // SO_NOSIGPIPE is set on the socket instead
#endif

void SuppressSigPipe([[maybe_unused]] int Fd) noexcept {
#ifdef SO_NOSIGPIPE
  int on = 1;
  ::setsockopt(Fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}

int RemainingMs(TDeadline Deadline) noexcept {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - Clock::now()).count();
  return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Waits until Fd is ready for Events (or has an error) or the deadline passes.
bool WaitFor(int Fd, short Events, TDeadline Deadline) noexcept {
  for (;;) {
    pollfd p{Fd, Events, 0};
    const int r = Sys().poll(&p, 1, RemainingMs(Deadline));
    if (r > 0) return true;
    if (r == 0 || errno != EINTR || Clock::now() >= Deadline) return false;
  }
}

// The peer closed or reset the link: what the last call's errno says.
bool PeerGone(ssize_t Result) noexcept {
  return Result == 0 || errno == EPIPE || errno == ECONNRESET;
}

TExchange SendAll(int Fd, const char* Data, std::size_t Size, TDeadline Deadline) noexcept {
  while (Size > 0) {
    const ssize_t n = Sys().send(Fd, Data, Size, kSendFlags);
    if (n > 0) {
      Data += n;
      Size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (Clock::now() >= Deadline) return TExchange::Failed;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(Fd, POLLOUT, Deadline)) return TExchange::Failed;
    } else {
      return n < 0 && PeerGone(n) ? TExchange::EndedBeforeReply : TExchange::Failed;
    }
  }
  return TExchange::Replied;
}

TExchange RecvAll(int Fd, std::uint8_t* Data, std::size_t Size, TDeadline Deadline) noexcept {
  const std::size_t wanted = Size;
  while (Size > 0) {
    const ssize_t n = Sys().recv(Fd, Data, Size, 0);
    if (n > 0) {
      Data += n;
      Size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (Clock::now() >= Deadline) return TExchange::Failed;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(Fd, POLLIN, Deadline)) return TExchange::Failed;
    } else {
      // Half a reply is out of step whoever ended it.
      return Size == wanted && PeerGone(n) ? TExchange::EndedBeforeReply : TExchange::Failed;
    }
  }
  return TExchange::Replied;
}

// Finishes a non-blocking connect that is in progress.
bool CompleteConnect(int Fd, TDeadline Deadline) noexcept {
  if (!WaitFor(Fd, POLLOUT, Deadline)) return false;
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool PeerCredentials(int Fd, pid_t& Pid, uid_t& Uid) noexcept {
#ifdef SO_PEERCRED
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  Pid = credentials.pid;
  Uid = credentials.uid;
  return true;
#else
  (void)Fd, (void)Pid, (void)Uid;
  return false;
#endif
}

bool TrustedPeer(int Fd) noexcept {
  pid_t pid = 0;
  uid_t uid = 0;
  return PeerCredentials(Fd, pid, uid) && (uid == ::geteuid() || uid == 0);
}

int OpenSocket(int Family, int Protocol) noexcept {
  const int fd = Sys().socket(Family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, Protocol);
  if (fd >= 0) SuppressSigPipe(fd);
  return fd;
}

TUniqueFd ConnectAddress(const addrinfo& Address, std::chrono::milliseconds Timeout) noexcept {
  TUniqueFd fd(OpenSocket(Address.ai_family, Address.ai_protocol));
  if (!fd.Valid()) return fd;
  const int r = Sys().connect(fd.Get(), Address.ai_addr, Address.ai_addrlen);
  // EINTR leaves a non-blocking connect running, like EINPROGRESS.
  const bool ok = r == 0 || ((errno == EINPROGRESS || errno == EINTR) &&
                             CompleteConnect(fd.Get(), DeadlineAfter(Timeout)));
  if (!ok) fd.Reset();
  return fd;
}

}  // namespace

TDeadline DeadlineAfter(std::chrono::milliseconds Timeout) noexcept {
  const auto now = Clock::now();
  if (Timeout.count() <= 0) return now;
  if (Timeout > std::chrono::duration_cast<std::chrono::milliseconds>(TDeadline::max() - now))
    return TDeadline::max();
  return now + Timeout;
}

void CloseDescriptor(int Fd) noexcept { Sys().close(Fd); }

TConnectResult TSocket::ConnectLocal(const std::string& Path, TDeadline Deadline) noexcept {
  FFd.Reset();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (Path.empty() || Path.size() >= sizeof address.sun_path) return TConnectResult::Refused;
  std::memcpy(address.sun_path, Path.data(), Path.size());
  for (;;) {
    TUniqueFd fd(OpenSocket(AF_UNIX, 0));
    if (!fd.Valid()) return TConnectResult::Refused;
    const int r = Sys().connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = r == 0 ? 0 : errno;
    if (r == 0 || ((error == EINPROGRESS || error == EINTR) && CompleteConnect(fd.Get(), Deadline))) {
      if (!TrustedPeer(fd.Get())) return TConnectResult::Refused;
      FFd = std::move(fd);
      return TConnectResult::Connected;
    }
    fd.Reset();
    if (error == ENOENT || error == ECONNREFUSED) return TConnectResult::NotListening;
    // A full backlog is retried until the deadline; anything else is final.
    if (error != EAGAIN || Clock::now() >= Deadline) return TConnectResult::Refused;
    ::usleep(1000);
  }
}

bool TSocket::ConnectTcp(const std::string& Host, std::uint16_t Port,
                         std::chrono::milliseconds Timeout) noexcept {
  FFd.Reset();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (Sys().getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &list) != 0) return false;
  for (const addrinfo* a = list; a != nullptr && !FFd.Valid(); a = a->ai_next)
    FFd = ConnectAddress(*a, Timeout);
  Sys().freeaddrinfo(list);
  if (!FFd.Valid()) return false;
  int on = 1;
  ::setsockopt(FFd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return true;
}

TExchange TSocket::Exchange(std::string_view Frame, TDeadline Deadline,
                            std::int32_t& Reply) noexcept {
  protocol::Reply bytes{};
  const TExchange sent = SendAll(FFd.Get(), Frame.data(), Frame.size(), Deadline);
  if (sent != TExchange::Replied) return sent;
  const TExchange answered = RecvAll(FFd.Get(), bytes.data(), bytes.size(), Deadline);
  if (answered == TExchange::Replied) Reply = protocol::GetInt32(bytes.data());
  return answered;
}

bool TSocket::Broken() const noexcept {
  pollfd p{FFd.Get(), POLLIN, 0};
  return Sys().poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool TSocket::PeerProcess(TProcessId& Pid) const noexcept {
  pid_t pid = 0;
  uid_t uid = 0;
  if (!PeerCredentials(FFd.Get(), pid, uid)) return false;
  Pid = pid;
  return true;
}

}  // namespace quillmar::detail
