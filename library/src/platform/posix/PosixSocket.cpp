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

enum class TMoved { All, PeerGone, Failed };

// Calls Step(Done) (one send or recv of what is left) until Size bytes have
// moved, waiting for Events while the socket would block.
template <class TStep>
TMoved MoveAll(int Fd, short Events, std::size_t Size, std::size_t& Done, TDeadline Deadline,
               TStep Step) noexcept {
  while (Done < Size) {
    const ssize_t n = Step(Done);
    if (n > 0) {
      Done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (Clock::now() >= Deadline) return TMoved::Failed;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(Fd, Events, Deadline)) return TMoved::Failed;
    } else {
      // End of stream, EPIPE or ECONNRESET: the peer closed or reset the link.
      return n == 0 || errno == EPIPE || errno == ECONNRESET ? TMoved::PeerGone : TMoved::Failed;
    }
  }
  return TMoved::All;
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
  const int fd = FFd.Get();
  std::size_t sent = 0;
  switch (MoveAll(fd, POLLOUT, Frame.size(), sent, Deadline, [&](std::size_t Done) {
    return Sys().send(fd, Frame.data() + Done, Frame.size() - Done, kSendFlags);
  })) {
    case TMoved::All:
      break;
    case TMoved::PeerGone:
      return TExchange::EndedBeforeReply;  // a frame cut short was never answered
    default:
      return TExchange::Failed;
  }
  protocol::Reply bytes{};
  std::size_t received = 0;
  const TMoved answer = MoveAll(fd, POLLIN, bytes.size(), received, Deadline, [&](std::size_t Done) {
    return Sys().recv(fd, bytes.data() + Done, bytes.size() - Done, 0);
  });
  if (answer == TMoved::All) {
    Reply = protocol::GetInt32(bytes.data());
    return TExchange::Replied;
  }
  // Half a reply is out of step whoever ended it.
  return answer == TMoved::PeerGone && received == 0 ? TExchange::EndedBeforeReply
                                                     : TExchange::Failed;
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
