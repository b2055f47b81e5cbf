// The stub dispatcher in a process of its own: its processor time is then
// its own, and each wake-up crosses processes as it does to QMDispatcher.
// Start it before the benchmark makes any thread: the child runs on after
// the fork. Killed when destroyed, or when the benchmark dies.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "StubDispatcher.h"

namespace quillmar::bench {

class TStubProcess {
 public:
  explicit TStubProcess(const std::string& SocketPath) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    const pid_t parent = ::getpid();
    FPid = ::fork();
    if (FPid == 0) {
      // Gone with the benchmark, however that ends.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      ::close(ready[0]);
      TStubDispatcher stub(SocketPath, 0);
      const std::uint16_t port = stub.Port();
      [[maybe_unused]] const ssize_t n = ::write(ready[1], &port, sizeof port);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    if (FPid > 0 && ::read(ready[0], &FPort, sizeof FPort) != sizeof FPort) Stop();
    ::close(ready[0]);
  }
  ~TStubProcess() { Stop(); }
  TStubProcess(const TStubProcess&) = delete;
  TStubProcess& operator=(const TStubProcess&) = delete;

  // Serving; -1 when it could not start.
  pid_t Pid() const noexcept { return FPid; }
  // Its loopback TCP port.
  std::uint16_t Port() const noexcept { return FPort; }

 private:
  void Stop() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
  }

  pid_t FPid = -1;
  std::uint16_t FPort = 0;
};

}  // namespace quillmar::bench
