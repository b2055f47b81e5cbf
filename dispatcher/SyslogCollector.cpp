#include "SyslogCollector.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "Rfc5424.h"
#include "RemoteSocket.h"

namespace quillmar::dispatcher {

namespace {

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
      fd = ConnectRemote(FHost, FPort, SOCK_STREAM, kSyslogSendTimeout, error);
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
