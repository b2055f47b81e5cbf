// The least a dispatcher can do: read frames on a Unix socket and a
// loopback port and answer each 1, all the replies of one read in one
// write (after HoldUs, when given, reading on meanwhile). The ceiling a sender can reach, against which QMDispatcher's own
// cost shows. Serves on a thread of its own until destroyed.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <quillmar/QuillmarProtocol.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace quillmar::bench {

// Serve runs alone on FThread. It accepts on both listeners, parses each link's byte stream into
// frames, and gathers the replies of one read into one string, sent at once or queued in FHeld
// until due.
class TStubDispatcher {
 public:
  // HoldUs: by default QMBENCH_STUB_HOLD_US, else 0 (answer at once).
  explicit TStubDispatcher(const std::string& SocketPath, int HoldUs = HoldFromEnvironment())
      : FPath(SocketPath), FHold(std::chrono::microseconds(HoldUs)) {
    FLocal = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    // sun_path starts zeroed and at most its size less one bytes are copied, so the path stays
    // terminated; a longer path is cut short.
    std::strncpy(local.sun_path, SocketPath.c_str(), sizeof local.sun_path - 1);
    ::unlink(SocketPath.c_str());
    ::bind(FLocal, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::listen(FLocal, 16);
    FTcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in tcp{};
    tcp.sin_family = AF_INET;
    tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof tcp;
    ::bind(FTcp, reinterpret_cast<sockaddr*>(&tcp), sizeof tcp);
    ::listen(FTcp, 16);
    ::getsockname(FTcp, reinterpret_cast<sockaddr*>(&tcp), &length);
    FPort = ntohs(tcp.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  // The join comes first, so Serve no longer touches FLinks while they are closed.
  ~TStubDispatcher() {
    FStop = true;
    FThread.join();
    for (const TLink& link : FLinks) ::close(link.Fd);
    ::close(FLocal);
    ::close(FTcp);
    ::unlink(FPath.c_str());
  }
  TStubDispatcher(const TStubDispatcher&) = delete;
  TStubDispatcher& operator=(const TStubDispatcher&) = delete;

  static int HoldFromEnvironment() {
    const char* hold = std::getenv("QMBENCH_STUB_HOLD_US");
    // A negative value becomes 0, and so does a value atoi cannot read, which means answer at
    // once.
    return hold != nullptr ? std::max(std::atoi(hold), 0) : 0;
  }

  const std::string& SocketPath() const noexcept { return FPath; }
  std::uint16_t Port() const noexcept { return FPort; }

 private:
  using TClock = std::chrono::steady_clock;
  // Each entry's Due is now plus the constant FHold on a steady clock, so due times never decrease
  // along the queue and the front is always the earliest.
  struct THeld {
    TClock::time_point Due;
    int Fd;
    std::string Replies;
  };

  // A header may arrive split across reads, so HeaderFill and Header carry it over to the next
  // one.
  struct TLink {
    int Fd;
    std::size_t HeaderFill = 0;
    std::uint8_t Header[protocol::kHeaderSize] = {};
    std::size_t Skip = 0;  // payload bytes still to pass over
  };

  void Serve() {
    std::vector<char> buffer(256 * 1024);
    std::string replies;
    while (!FStop) {
      std::vector<pollfd> fds{{FLocal, POLLIN, 0}, {FTcp, POLLIN, 0}};
      for (const TLink& link : FLinks) fds.push_back({link.Fd, POLLIN, 0});
      SendDue();
      const timespec wait = Wait();
      // ppoll takes Wait's timespec, so the loop wakes when the next held reply is due.
      if (::ppoll(fds.data(), fds.size(), &wait, nullptr) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        const int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int on = 1;
        // Only links from the TCP listener (index 1) get TCP_NODELAY.
        if (i == 1) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        FLinks.push_back({fd});
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        // fds[i] matches FLinks[i - 2] because links accepted in this pass go after the entries
        // fds was built from, and closed ones are only marked -1 here, then erased after the loop.
        TLink& link = FLinks[i - 2];
        const ssize_t n = ::recv(link.Fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
          ::close(link.Fd);
          link.Fd = -1;
          continue;
        }
        replies.clear();
        Consume(link, buffer.data(), static_cast<std::size_t>(n), replies);
        if (FHold.count() > 0)
          FHeld.push_back({TClock::now() + FHold, link.Fd, replies});
        else
          ::send(link.Fd, replies.data(), replies.size(), MSG_NOSIGNAL);
      }
      std::erase_if(FLinks, [](const TLink& link) { return link.Fd < 0; });
    }
  }

  void SendDue() {
    for (; !FHeld.empty() && FHeld.front().Due <= TClock::now(); FHeld.pop_front())
      ::send(FHeld.front().Fd, FHeld.front().Replies.data(), FHeld.front().Replies.size(),
             MSG_NOSIGNAL);
  }

  // Until the next held reply is due, else a while to look at FStop again.
  timespec Wait() const {
    // An overdue reply gives a zero wait, not a negative one.
    const std::chrono::nanoseconds left =
        FHeld.empty() ? std::chrono::milliseconds(50)
                      : std::max<std::chrono::nanoseconds>(FHeld.front().Due - TClock::now(), {});
    // For example, 1,250,000,000 ns splits into 1 s and 250,000,000 ns.
    return timespec{static_cast<time_t>(left.count() / 1'000'000'000),
                    static_cast<long>(left.count() % 1'000'000'000)};
  }

  // Alternates between filling a header and skipping its payload. Once a header is complete, the
  // payload length at offset 4 sets Skip, and the frame is answered when Skip reaches 0, at once
  // for an empty payload. A read holding two whole frames thus adds two replies, and a read that
  // ends inside a header adds none until a later read completes that frame.
  static void Consume(TLink& Link, const char* Data, std::size_t Size, std::string& Replies) {
    static const protocol::Reply kYes = protocol::MakeReply(1);
    while (Size > 0) {
      if (Link.Skip > 0) {
        const std::size_t take = std::min(Link.Skip, Size);
        Link.Skip -= take, Data += take, Size -= take;
        if (Link.Skip == 0) Replies.append(reinterpret_cast<const char*>(kYes.data()), kYes.size());
        continue;
      }
      const std::size_t take = std::min(sizeof Link.Header - Link.HeaderFill, Size);
      std::memcpy(Link.Header + Link.HeaderFill, Data, take);
      Link.HeaderFill += take, Data += take, Size -= take;
      if (Link.HeaderFill < sizeof Link.Header) continue;
      Link.HeaderFill = 0;
      Link.Skip = static_cast<std::size_t>(protocol::GetInt32(Link.Header + 4));
      if (Link.Skip == 0) Replies.append(reinterpret_cast<const char*>(kYes.data()), kYes.size());
    }
  }

  std::string FPath;
  const std::chrono::microseconds FHold;
  std::deque<THeld> FHeld;  // replies not yet due, in order
  int FLocal = -1;
  int FTcp = -1;
  std::uint16_t FPort = 0;
  std::vector<TLink> FLinks;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

}  // namespace quillmar::bench
