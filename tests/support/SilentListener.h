// A TCP peer on 127.0.0.1 that takes every link and never reads from it nor
// answers: a remote that hangs. Links are kept open until the destructor,
// which stops the accepting thread and joins it.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "support/LoopbackListen.h"

namespace quillmar::test {

class SilentListener {
 public:
  SilentListener() {
    FListen = ListenOnLoopback(16, FPort);
    FThread = std::thread([this] { Accept(); });
  }
  ~SilentListener() {
    FStop = true;
    FThread.join();
    for (const int fd : FLinks) close(fd);
    close(FListen);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::uint16_t Port() const noexcept { return FPort; }
  int Accepted() const noexcept { return FAccepted; }

 private:
  void Accept() {
    while (!FStop) {
      pollfd p{FListen, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      FLinks.push_back(fd);
      ++FAccepted;
    }
  }

  int FListen = -1;
  std::uint16_t FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FAccepted{0};
  std::vector<int> FLinks;  // the accepting thread's until it is joined
  std::thread FThread;
};

}  // namespace quillmar::test
