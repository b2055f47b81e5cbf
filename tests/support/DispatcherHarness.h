// The real QMDispatcher as a child process on a private socket and an
// ephemeral loopback TCP port, and a raw frame client to poke at it; shared
// by the end-to-end tests and the benchmarks.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <quillmar/QuillmarProtocol.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/RawFrames.h"

namespace quillmar::test {

// A folder under the temp folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qmtest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  const std::string& Path() const noexcept { return FPath; }

 private:
  std::string FPath;
};

// QMDispatcher listening on <folder>/dispatcher.sock and 127.0.0.1:<ephemeral>.
class DispatcherHarness {
 public:
  // Viewer Discard throws the viewer output away, for runs that send much.
  // Program names another QMDispatcher build (an older one, to compare).
  // The configuration files of this machine and user are kept out: Env
  // may name others (XDG_CONFIG_HOME, QUILLMAR_SYSCONFDIR).
  explicit DispatcherHarness(const std::string& Folder, std::vector<std::string> ExtraArgs = {},
                             ChildProcess::TOutput Viewer = ChildProcess::TOutput::Keep,
                             const std::string& Program = QUILLMAR_DISPATCHER_BIN,
                             std::vector<std::string> Env = {})
      : FSocketPath(Folder + "/dispatcher.sock") {
    std::vector<std::string> argv = {Program, "--socket", FSocketPath, "--tcp-port", "0"};
    argv.insert(argv.end(), ExtraArgs.begin(), ExtraArgs.end());
    for (const char* name : {"XDG_CONFIG_HOME=", "QUILLMAR_SYSCONFDIR="}) {
      const bool given = std::any_of(Env.begin(), Env.end(),
                                     [&](const std::string& e) { return e.starts_with(name); });
      if (!given) Env.push_back(name + Folder + "/no-config");
    }
    FProcess = std::make_unique<ChildProcess>(argv, std::string_view(), Env, Viewer);
    if (!FProcess->WaitFor(ChildProcess::Err, "listening on")) return;
    std::smatch m;
    const std::string err = FProcess->Text(ChildProcess::Err);
    if (std::regex_search(err, m, std::regex("port ([0-9]+)"))) {
      FPort = static_cast<std::uint16_t>(std::stoi(m[1]));
    }
  }

  // Listening on both the socket and a TCP port.
  bool Ready() const noexcept { return FPort != 0; }
  std::uint16_t Port() const noexcept { return FPort; }
  const std::string& SocketPath() const noexcept { return FSocketPath; }
  ChildProcess& Process() noexcept { return *FProcess; }
  std::string Viewer() const { return FProcess->Text(ChildProcess::Out); }
  std::string Reports() const { return FProcess->Text(ChildProcess::Err); }
  bool WaitForViewer(std::string_view Needle) const {
    return FProcess->WaitFor(ChildProcess::Out, Needle);
  }
  bool WaitForReport(std::string_view Needle) const {
    return FProcess->WaitFor(ChildProcess::Err, Needle);
  }

 private:
  std::string FSocketPath;
  std::unique_ptr<ChildProcess> FProcess;
  std::uint16_t FPort = 0;
};

// The lines of a file once it holds at least Count of them (files are
// written in batches), or what it holds after a few seconds.
inline std::vector<std::string> WaitForLines(const std::string& Path, std::size_t Count) {
  std::vector<std::string> lines;
  for (int attempt = 0; attempt < 100; ++attempt) {
    lines.clear();
    std::ifstream in(Path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() >= Count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lines;
}

// A client link that writes raw bytes and reads raw replies, each read
// bounded by a receive time-out.
class RawLink {
 public:
  static RawLink Local(const std::string& Path) {
    RawLink link(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, Path.c_str(), sizeof(addr.sun_path) - 1);
    link.FConnected = connect(link.FFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    return link;
  }
  static RawLink Tcp(std::uint16_t Port) {
    RawLink link(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(Port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    link.FConnected = connect(link.FFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    const int on = 1;
    setsockopt(link.FFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return link;
  }

  RawLink(RawLink&& o) noexcept : FFd(o.FFd), FConnected(o.FConnected) { o.FFd = -1; }
  RawLink& operator=(RawLink&&) = delete;
  ~RawLink() {
    if (FFd >= 0) close(FFd);
  }

  bool Connected() const noexcept { return FConnected; }

  bool Send(std::string_view Bytes) {
    while (!Bytes.empty()) {
      const ssize_t n = send(FFd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      Bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The next reply; nullopt when the link closed or nothing came in time.
  std::optional<std::int32_t> Reply() {
    std::uint8_t buf[4];
    std::size_t got = 0;
    while (got < 4) {
      const ssize_t n = recv(FFd, buf + got, 4 - got, 0);
      if (n <= 0) return std::nullopt;
      got += static_cast<std::size_t>(n);
    }
    return protocol::GetInt32(buf);
  }

  // The next N bytes; nullopt when the link closed or they did not come in time.
  std::optional<std::string> Read(std::size_t N) {
    std::string out(N, '\0');
    std::size_t got = 0;
    while (got < N) {
      const ssize_t n = recv(FFd, out.data() + got, N - got, 0);
      if (n <= 0) return std::nullopt;
      got += static_cast<std::size_t>(n);
    }
    return out;
  }

  // Sends one frame and returns its reply.
  std::optional<std::int32_t> RoundTrip(std::int32_t Kind, std::string_view Payload) {
    if (!Send(Frame(Kind, Payload))) return std::nullopt;
    return Reply();
  }

  // Whether the dispatcher closed the link (end of stream within the time-out).
  bool ClosedByPeer() {
    char c;
    return recv(FFd, &c, 1, 0) == 0;
  }

 private:
  explicit RawLink(int Fd) : FFd(Fd) {
    const timeval timeout{5, 0};
    setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(FFd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  }

  int FFd;
  bool FConnected = false;
};

}  // namespace quillmar::test
