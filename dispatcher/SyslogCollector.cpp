#include "SyslogCollector.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>

#include "Rfc5424.h"
#include "platform/UniqueFd.h"

namespace quillmar::dispatcher {

namespace {

// A TCP link to Host:Port whose connect and writes give up after the
// send time-out; invalid, with the reason in Error, when none can be had.
detail::TUniqueFd ConnectStream(const std::string& Host, std::uint16_t Port, std::string& Error) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &found);
  if (rc != 0) {
    Error = std::string("cannot resolve the host: ") + gai_strerror(rc);
    return {};
  }
  const timeval timeout{kSyslogSendTimeout.count(), 0};
  detail::TUniqueFd fd;
  Error = "no usable address";
  for (addrinfo* a = found; a != nullptr && !fd.Valid(); a = a->ai_next) {
    detail::TUniqueFd s(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!s.Valid()) continue;
    setsockopt(s.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (connect(s.Get(), a->ai_addr, a->ai_addrlen) == 0) {
      fd = std::move(s);
    } else {
      Error = std::string("cannot connect: ") + std::strerror(errno);
    }
  }
  freeaddrinfo(found);
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A collector never writes to us: a readable link is one it has closed.
// Seen before writing, that costs a reconnect instead of a batch that the
// kernel would take and nobody would read.
bool ClosedByCollector(int fd) {
  char c;
  const ssize_t n = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

}  // namespace

TSyslogCollector::TSyslogCollector(std::string Host, std::uint16_t Port, std::size_t Capacity,
                                   TReporter Report)
    : TQueuedOutlet("syslog collector " + Host + ":" + std::to_string(Port), Capacity,
                    std::move(Report)),
      FHost(std::move(Host)),
      FPort(Port) {
  Start();
}

TSyslogCollector::~TSyslogCollector() { Stop(); }

void TSyslogCollector::Run() {
  detail::TUniqueFd fd;
  TBackoff backoff;
  std::vector<TQuillmarMessage> batch;
  std::string frames;
  while (Next(batch, 256)) {
    if (fd.Valid() && ClosedByCollector(fd.Get())) fd.Reset();
    while (!fd.Valid()) {
      std::string error;
      fd = ConnectStream(FHost, FPort, error);
      if (fd.Valid()) {
        Note("connected");
        backoff.Reset();
        break;
      }
      Note(error + "; messages wait in the queue while we try again");
      if (!Pause(backoff.Next())) return CountLost(batch.size(), "collector not reachable");
    }
    // One write for the batch; a failure loses the batch, as the collector
    // may have read any part of it.
    frames.clear();
    for (const TQuillmarMessage& msg : batch) frames += FrameOctetCounted(FormatRfc5424(msg));
    if (!SendAll(fd.Get(), frames)) {
      CountLost(batch.size(), std::string("link broke while writing (") + std::strerror(errno) + ")");
      fd.Reset();
    }
    batch.clear();
  }
}

}  // namespace quillmar::dispatcher
