// A minimal HTTP/1.1 receiver on 127.0.0.1 for tests: records every request
// (request line, headers, body; Content-Length bodies only) and answers each
// with the status set by SetStatus (200 unless told). One connection at a
// time, kept alive between requests; stopped and joined by its destructor.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <stdexcept>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackListen.h"

namespace quillmar::test {

class LoopbackHttp {
 public:
  struct Request {
    std::string Line;     // "POST /v1/logs HTTP/1.1"
    std::string Headers;  // as sent, lower-cased names not enforced
    std::string Body;
  };

  LoopbackHttp() {
    FListen = ListenOnLoopback(4, FPort);
    FThread = std::thread([this] { Serve(); });
  }
  ~LoopbackHttp() {
    FStop = true;
    FThread.join();
    close(FListen);
  }
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  std::uint16_t Port() const noexcept { return FPort; }
  void SetStatus(int Status) { FStatus = Status; }
  std::vector<Request> Requests() const {
    std::lock_guard lock(FLock);
    return FRequests;
  }

 private:
  // Waits until Fd is readable or the receiver stops; false when stopping.
  bool WaitReadable(int Fd) const {
    pollfd p{Fd, POLLIN, 0};
    while (!FStop) {
      if (poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }

  void Serve() {
    while (WaitReadable(FListen)) {
      const int fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string buffer;
      while (ServeOne(fd, buffer)) {
      }
      close(fd);
    }
  }

  // Reads one request from Fd (Buffer keeps what came after it) and answers.
  bool ServeOne(int fd, std::string& buffer) {
    std::size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!ReadMore(fd, buffer)) return false;
    }
    Request req;
    const std::size_t lineEnd = buffer.find("\r\n");
    req.Line = buffer.substr(0, lineEnd);
    req.Headers = buffer.substr(lineEnd + 2, headerEnd - lineEnd - 2);
    std::size_t length = 0;
    std::string lower = req.Headers;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (const auto at = lower.find("content-length:"); at != std::string::npos) {
      length = std::stoul(lower.substr(at + 15));
    }
    while (buffer.size() < headerEnd + 4 + length) {
      if (!ReadMore(fd, buffer)) return false;
    }
    req.Body = buffer.substr(headerEnd + 4, length);
    buffer.erase(0, headerEnd + 4 + length);
    {
      std::lock_guard lock(FLock);
      FRequests.push_back(std::move(req));
    }
    const std::string answer = "HTTP/1.1 " + std::to_string(FStatus.load()) +
                               " Test\r\nContent-Length: 0\r\n\r\n";
    return send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(answer.size());
  }

  bool ReadMore(int fd, std::string& buffer) {
    if (!WaitReadable(fd)) return false;
    char chunk[65536];
    const ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int FListen = -1;
  std::uint16_t FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FStatus{200};
  mutable std::mutex FLock;
  std::vector<Request> FRequests;
  std::thread FThread;
};

}  // namespace quillmar::test
