/*
 * Implements the POSIX socket transport: it opens non-blocking, close-on-exec stream sockets,
 * connects them to a Unix path (checking the peer's uid) or to each resolved TCP address in turn,
 * and moves bytes against steady-clock deadlines. Every socket, connect, send, recv, poll, close
 * and address lookup goes through the replaceable Sys() table. MoveAll drives sends and receives:
 * it retries on EINTR and waits in poll (WaitFor) on EAGAIN until the deadline. WaitInKernel can
 * switch the socket to blocking with kernel time-outs, which it records in FKernelTimeout;
 * Exchange polls before reading only while that value is negative.
 */
#include "platform/Socket.h"

#include "platform/posix/QuillmarSysCalls.h"
#include <quillmar/QuillmarProtocol.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/un.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace quillmar::detail {
namespace {

using Clock = std::chrono::steady_clock;

#ifdef MSG_NOSIGNAL
// With MSG_NOSIGNAL on each send, a write to a closed peer fails with EPIPE instead of raising
// SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;  // SO_NOSIGPIPE is set on the socket instead
#endif

// Without MSG_NOSIGNAL, the socket itself is told not to raise SIGPIPE. A failing setsockopt is
// ignored.
void SuppressSigPipe([[maybe_unused]] int Fd) noexcept {
#ifdef SO_NOSIGPIPE
  int on = 1;
  ::setsockopt(Fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}

int RemainingMs(TDeadline Deadline) noexcept {
  // Rounding up keeps poll from busy-looping with a zero time-out while time remains. For example,
  // 0.3 ms left becomes 1 ms, not 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - Clock::now()).count();
  // poll takes an int, so the value is clamped to 0..INT_MAX. A passed deadline gives 0, and poll
  // then only checks once.
  return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Waits until Fd is ready for Events (or has an error) or the deadline passes.
bool WaitFor(int Fd, short Events, TDeadline Deadline) noexcept {
  for (;;) {
    pollfd p{Fd, Events, 0};
    // poll also counts POLLERR or POLLHUP as ready, so an error returns true here and shows up on
    // the caller's next send or recv.
    const int r = Sys().poll(&p, 1, RemainingMs(Deadline));
    if (r > 0) return true;
    // Only EINTR loops back, and each pass recomputes the time that is left. A time-out, any other
    // error or a passed deadline gives false.
    if (r == 0 || errno != EINTR || Clock::now() >= Deadline) return false;
  }
}

// Outcome of MoveAll: every byte moved, the peer closed or reset the link, or an error or
// time-out.
enum class TMoved { All, PeerGone, Failed };

// Calls Step(Done) (one send or recv of what is left) until Size bytes have
// moved, waiting for Events while the socket would block.
template <class TStep>
TMoved MoveAll(int Fd, short Events, std::size_t Size, std::size_t& Done, TDeadline Deadline,
               TStep Step) noexcept {
  // Done is passed by reference, so after a failure the caller still knows how many bytes moved.
  // Exchange relies on this to tell a clean close from half a reply.
  while (Done < Size) {
    const ssize_t n = Step(Done);
    if (n > 0) {
      Done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      // An interrupted step is retried at once, without polling, unless the deadline has passed.
      if (Clock::now() >= Deadline) return TMoved::Failed;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // On a would-block result, it waits for readiness and then retries the step.
      if (!WaitFor(Fd, Events, Deadline)) return TMoved::Failed;
    } else {
      // End of stream, EPIPE or ECONNRESET: the peer closed or reset the link.
      return n == 0 || errno == EPIPE || errno == ECONNRESET ? TMoved::PeerGone : TMoved::Failed;
    }
  }
  // The loop exits only when Done reaches Size. A Size of 0 returns All without calling Step.
  return TMoved::All;
}

// Finishes a non-blocking connect that is in progress.
bool CompleteConnect(int Fd, TDeadline Deadline) noexcept {
  // A non-blocking connect signals completion by becoming writable, whether it succeeded or
  // failed.
  if (!WaitFor(Fd, POLLOUT, Deadline)) return false;
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR holds the outcome of the finished connect; 0 means connected.
  return ::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool PeerCredentials(int Fd, pid_t& Pid, uid_t& Uid) noexcept {
#ifdef SO_PEERCRED
  ucred credentials{};
  socklen_t length = sizeof credentials;
  // SO_PEERCRED gives the credentials the peer had when it connected.
  if (::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  Pid = credentials.pid;
  Uid = credentials.uid;
  return true;
#else
  (void)Fd, (void)Pid, (void)Uid;
  // Where SO_PEERCRED does not exist, no credentials can be read, so TrustedPeer refuses every
  // local peer.
  return false;
#endif
}

bool TrustedPeer(int Fd) noexcept {
  pid_t pid = 0;
  uid_t uid = 0;
  // Only a peer running under this process's effective uid, or under root, is accepted.
  return PeerCredentials(Fd, pid, uid) && (uid == ::geteuid() || uid == 0);
}

int OpenSocket(int Family, int Protocol) noexcept {
  // SOCK_NONBLOCK keeps connect and I/O from blocking past a deadline. SOCK_CLOEXEC keeps the
  // descriptor out of programs started by exec.
  const int fd = Sys().socket(Family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, Protocol);
  if (fd >= 0) SuppressSigPipe(fd);
  return fd;
}

TUniqueFd ConnectAddress(const addrinfo& Address, std::chrono::milliseconds Timeout) noexcept {
  // Each address gets a fresh deadline of Timeout, so the total time can reach Timeout times the
  // number of addresses.
  TUniqueFd fd(OpenSocket(Address.ai_family, Address.ai_protocol));
  if (!fd.Valid()) return fd;
  const int r = Sys().connect(fd.Get(), Address.ai_addr, Address.ai_addrlen);
  // EINTR leaves a non-blocking connect running, like EINPROGRESS.
  const bool ok = r == 0 || ((errno == EINPROGRESS || errno == EINTR) &&
                             CompleteConnect(fd.Get(), DeadlineAfter(Timeout)));
  // A failed attempt resets fd, so ConnectTcp sees an invalid descriptor and moves on to the next
  // address.
  if (!ok) fd.Reset();
  return fd;
}

}  // namespace

TDeadline DeadlineAfter(std::chrono::milliseconds Timeout) noexcept {
  return DeadlineAfter(Timeout, Clock::now());
}

TDeadline DeadlineAfter(std::chrono::milliseconds Timeout, TDeadline Start) noexcept {
  // A zero or negative Timeout gives a deadline equal to Start, so the waits poll once with a
  // time-out of 0.
  if (Timeout.count() <= 0) return Start;
  // This saturates instead of overflowing. Timeout = milliseconds::max() yields TDeadline::max().
  if (Timeout > std::chrono::duration_cast<std::chrono::milliseconds>(TDeadline::max() - Start))
    return TDeadline::max();
  return Start + Timeout;
}

void CloseDescriptor(int Fd) noexcept { Sys().close(Fd); }

// Returns NotListening when no socket file exists or nobody accepts on it, and Refused for a bad
// path, an untrusted peer or a lasting error. A full backlog is retried every millisecond until
// the deadline.
TConnectResult TSocket::ConnectLocal(const std::string& Path, TDeadline Deadline) noexcept {
  Close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must keep room for the terminating NUL that zero-initialising the address supplies,
  // so a path as long as sun_path is refused.
  if (Path.empty() || Path.size() >= sizeof address.sun_path) return TConnectResult::Refused;
  std::memcpy(address.sun_path, Path.data(), Path.size());
  for (;;) {
    TUniqueFd fd(OpenSocket(AF_UNIX, 0));
    if (!fd.Valid()) return TConnectResult::Refused;
    const int r = Sys().connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // errno is saved before fd.Reset() can close the socket and overwrite it.
    const int error = r == 0 ? 0 : errno;
    if (r == 0 || ((error == EINPROGRESS || error == EINTR) && CompleteConnect(fd.Get(), Deadline))) {
      // Credentials are checked before the socket is kept, so a connection to another user's
      // listener is never stored in FFd.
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

// Resolves Host with AF_UNSPEC, so both IPv4 and IPv6 results are tried. The first address that
// connects is kept, and false means resolution failed or every address failed.
bool TSocket::ConnectTcp(const std::string& Host, std::uint16_t Port,
                         std::chrono::milliseconds Timeout) noexcept {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is passed as a decimal string, so AI_NUMERICSERV skips any service-name lookup.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (Sys().getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &list) != 0) return false;
  for (const addrinfo* a = list; a != nullptr && !FFd.Valid(); a = a->ai_next)
    FFd = ConnectAddress(*a, Timeout);
  // The list is freed whether or not an address connected.
  Sys().freeaddrinfo(list);
  if (!FFd.Valid()) return false;
  // Disabling Nagle's algorithm sends small frames without delay. A failure here is ignored, and
  // the connection is still kept.
  int on = 1;
  ::setsockopt(FFd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return true;
}

namespace {

TExchange AsExchange(TMoved Moved) noexcept {
  switch (Moved) {
    case TMoved::All:
      return TExchange::Replied;
    case TMoved::PeerGone:
      return TExchange::EndedBeforeReply;
    default:
      return TExchange::Failed;
  }
}

timeval AsTimeval(std::chrono::milliseconds Value) noexcept {
  // At least 1 ms, because a zero timeval means no time-out at all for SO_RCVTIMEO and
  // SO_SNDTIMEO. For example, 1500 ms becomes {1 s, 500000 µs}.
  const auto ms = std::max<std::chrono::milliseconds::rep>(Value.count(), 1);
  return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
}

}  // namespace

void TSocket::WaitInKernel(std::chrono::milliseconds Timeout) noexcept {
  // Nothing is done without a socket or when this time-out is already in force.
  if (!FFd.Valid() || Timeout == FKernelTimeout) return;
  const int fd = FFd.Get();
  const timeval limit = AsTimeval(Timeout);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return;  // stays non-blocking: the waits poll, as before
  // Recorded only after all three calls succeed. On any failure FKernelTimeout keeps its old
  // value, so Exchange keeps polling before it reads.
  FKernelTimeout = Timeout;
}

// Sends the whole of Data or reports why it stopped. The number of bytes sent is not returned.
TExchange TSocket::SendAll(std::string_view Data, TDeadline Deadline) noexcept {
  const int fd = FFd.Get();
  std::size_t sent = 0;
  return AsExchange(MoveAll(fd, POLLOUT, Data.size(), sent, Deadline, [&](std::size_t Done) {
    return Sys().send(fd, Data.data() + Done, Data.size() - Done, kSendFlags);
  }));
}

// Makes one non-blocking send attempt. A full send buffer still reports Replied, with Sent at 0,
// and the caller waits with WaitReady.
TExchange TSocket::SendSome(std::string_view Data, std::size_t& Sent) noexcept {
  Sent = 0;
  for (;;) {
    const ssize_t n = Sys().send(FFd.Get(), Data.data(), Data.size(), kSendFlags | MSG_DONTWAIT);
    if (n >= 0) {
      Sent = static_cast<std::size_t>(n);
      return TExchange::Replied;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return TExchange::Replied;
    return errno == EPIPE || errno == ECONNRESET ? TExchange::EndedBeforeReply : TExchange::Failed;
  }
}

TSocket::TReady TSocket::WaitReady(bool Write, TDeadline Deadline) noexcept {
  // Read readiness is always requested, so an unasked reply or a hang-up is noticed even while
  // waiting to write.
  pollfd p{FFd.Get(), static_cast<short>(POLLIN | (Write ? POLLOUT : 0)), 0};
  for (;;) {
    const int r = Sys().poll(&p, 1, RemainingMs(Deadline));
    if (r > 0) break;
    // A time-out returns a value-initialised TReady.
    if (r == 0 || errno != EINTR || Clock::now() >= Deadline) return {};
  }
  // An error or a hang-up shows on the read that follows.
  const bool failed = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  return {(p.revents & POLLIN) != 0 || failed, (p.revents & POLLOUT) != 0};
}

// Returns Replied with Got at 0 when the deadline passes before any data arrives. An orderly close
// or a reset gives EndedBeforeReply.
TExchange TSocket::ReceiveSome(char* Buffer, std::size_t Size, TDeadline Deadline,
                               std::size_t& Got) noexcept {
  const int fd = FFd.Get();
  Got = 0;
  for (;;) {
    // MSG_DONTWAIT makes this read non-blocking even after WaitInKernel has made the socket
    // blocking.
    const ssize_t n = Sys().recv(fd, Buffer, Size, MSG_DONTWAIT);
    if (n > 0) {
      Got = static_cast<std::size_t>(n);
      return TExchange::Replied;
    }
    if (n == 0) return TExchange::EndedBeforeReply;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return errno == ECONNRESET ? TExchange::EndedBeforeReply : TExchange::Failed;
    // A wait that times out or fails is reported as Replied with nothing read, not as Failed.
    if (!WaitFor(fd, POLLIN, Deadline)) return TExchange::Replied;
  }
}

TExchange TSocket::Exchange(std::string_view Frame, TDeadline Deadline,
                            std::int32_t& Reply) noexcept {
  const int fd = FFd.Get();
  // A frame cut short was never answered.
  if (const TExchange sent = SendAll(Frame, Deadline); sent != TExchange::Replied) return sent;
  // A non-blocking socket waits for the reply first: a recv that finds
  // nothing yet would be a system call for nothing.
  if (FKernelTimeout.count() < 0 && !WaitFor(fd, POLLIN, Deadline)) return TExchange::Failed;
  // The reply has the fixed size of protocol::Reply, and all of it must arrive before it is
  // decoded.
  protocol::Reply bytes{};
  std::size_t received = 0;
  // Flags 0: on a socket left blocking by WaitInKernel, a SO_RCVTIMEO expiry shows as EAGAIN, and
  // MoveAll then polls until the deadline.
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
  // A zero time-out makes this an instant check. Between frames, any readable byte, end of stream
  // or error means the link cannot carry another frame.
  pollfd p{FFd.Get(), POLLIN, 0};
  return Sys().poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Only the pid is returned; the uid read with it is discarded.
bool TSocket::PeerProcess(TProcessId& Pid) const noexcept {
  pid_t pid = 0;
  uid_t uid = 0;
  if (!PeerCredentials(FFd.Get(), pid, uid)) return false;
  Pid = pid;
  return true;
}

}  // namespace quillmar::detail
