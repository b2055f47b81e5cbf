// QMDispatcher as a child process of a benchmark: a private socket in a
// fresh temp folder, TCP on an ephemeral loopback port, the viewer output
// thrown away and the reports in a file. Every wait is bounded; the kernel
// kills the child should the benchmark die first.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quillmar::bench {

class TDispatcherChild {
 public:
  TDispatcherChild() = default;
  TDispatcherChild(const TDispatcherChild&) = delete;
  TDispatcherChild& operator=(const TDispatcherChild&) = delete;
  ~TDispatcherChild() { Stop(); }

  // Starts the QMDispatcher program at Program, with ExtraArgs after ours,
  // and waits (at most 10 s) until it says it listens.
  bool Start(const std::string& Program, std::string& Error,
             const std::vector<std::string>& ExtraArgs = {}) {
    FExtraArgs = ExtraArgs;
    std::string folder = (std::filesystem::temp_directory_path() / "qmbench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return Error = "mkdtemp failed", false;
    FFolder = folder;
    FSocketPath = FFolder + "/dispatcher.sock";
    const std::string reportPath = FFolder + "/reports.txt";
    if (!Spawn(Program, reportPath, Error)) return false;
    return AwaitListening(reportPath, Error);
  }

  // SIGTERM, up to 5 s to end, then SIGKILL. Safe to call twice.
  void Stop() noexcept {
    if (FPid > 0) {
      ::kill(FPid, SIGTERM);
      if (!Reaped(std::chrono::seconds(5))) {
        ::kill(FPid, SIGKILL);
        Reaped(std::chrono::seconds(5));
      }
      FPid = -1;
    }
    if (!FFolder.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(FFolder, ec);
      FFolder.clear();
    }
  }

  const std::string& SocketPath() const noexcept { return FSocketPath; }
  std::uint16_t Port() const noexcept { return FPort; }

 private:
  bool Spawn(const std::string& Program, const std::string& ReportPath, std::string& Error) {
    // Built before fork: the child only calls what is safe after it.
    std::vector<const char*> argv = {Program.c_str(), "--socket",  FSocketPath.c_str(),
                                     "--tcp-address", "127.0.0.1", "--tcp-port",
                                     "0"};
    for (const std::string& arg : FExtraArgs) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    FPid = ::fork();
    if (FPid < 0) return Error = "fork failed", false;
    if (FPid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(126);
      const int out = ::open("/dev/null", O_WRONLY);
      const int err = ::open(ReportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
      ::execv(argv[0], const_cast<char**>(argv.data()));
      ::_exit(127);
    }
    return true;
  }

  bool AwaitListening(const std::string& ReportPath, std::string& Error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(ReportPath);
      std::stringstream text;
      text << in.rdbuf();
      const std::string reports = text.str();
      const std::size_t at = reports.find(" port ");
      if (reports.find("listening on") != std::string::npos && at != std::string::npos) {
        FPort = static_cast<std::uint16_t>(std::atoi(reports.c_str() + at + 6));
        if (FPort != 0) return true;
      }
      if (Reaped(std::chrono::milliseconds(0)))
        return Error = "QMDispatcher ended: " + reports, false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Error = "QMDispatcher did not report listening within 10 s", false;
  }

  bool Reaped(std::chrono::milliseconds Timeout) noexcept {
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    for (;;) {
      int status = 0;
      const pid_t r = ::waitpid(FPid, &status, WNOHANG);
      if (r == FPid || r < 0) {
        FPid = -1;
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::string FFolder;
  std::string FSocketPath;
  std::vector<std::string> FExtraArgs;
  pid_t FPid = -1;
  std::uint16_t FPort = 0;
};

}  // namespace quillmar::bench
