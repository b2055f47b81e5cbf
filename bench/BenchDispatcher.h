// What the benchmarks that talk to a real QMDispatcher share: one started
// for the run on a private socket and an ephemeral loopback port (its view
// thrown away, stopped at the end, ended by the kernel should the program
// die first), and a count of the transports' system calls.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "BenchSupport.h"
#include "support/DispatcherHarness.h"
#include "platform/posix/QuillmarSysCalls.h"

namespace quillmar::bench {

// The calls made through the transports' seam, from every thread.
struct TSysCallCounts {
  std::atomic<std::uint64_t> Calls{0};
  std::atomic<std::uint64_t> WouldBlock{0};  // recv calls that found nothing yet
  void Reset() noexcept {
    Calls = 0;
    WouldBlock = 0;
  }
};

inline TSysCallCounts gSysCallCounts;

inline quillmar::detail::SysCalls CountingSysCalls() {
  static const quillmar::detail::SysCalls real = quillmar::detail::RealSysCalls();
  quillmar::detail::SysCalls calls = real;
  calls.send = [](int fd, const void* data, size_t size, int flags) {
    gSysCallCounts.Calls.fetch_add(1, std::memory_order_relaxed);
    return real.send(fd, data, size, flags);
  };
  calls.recv = [](int fd, void* data, size_t size, int flags) {
    gSysCallCounts.Calls.fetch_add(1, std::memory_order_relaxed);
    const ssize_t n = real.recv(fd, data, size, flags);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      gSysCallCounts.WouldBlock.fetch_add(1, std::memory_order_relaxed);
    return n;
  };
  calls.poll = [](pollfd* fds, nfds_t count, int timeout) {
    gSysCallCounts.Calls.fetch_add(1, std::memory_order_relaxed);
    return real.poll(fds, count, timeout);
  };
  return calls;
}

// Starts QMDispatcher in a scratch folder, hands it (and the folder) to
// Setup, and runs the benchmarks. The local transport finds this dispatcher
// and no other, and never starts one of its own.
template <class TSetup>
int RunWithDispatcher(const char* Program, int argc, char** argv,
                      TSummaryReporter::TSummary Summary, TSetup Setup) {
  const test::ScratchFolder folder;
  test::DispatcherHarness dispatcher(folder.Path(), {"--tcp-address", "127.0.0.1"},
                                     test::ChildProcess::TOutput::Discard);
  if (!dispatcher.Ready()) {
    std::fprintf(stderr, "%s: QMDispatcher did not start: %s\n", Program,
                 dispatcher.Reports().c_str());
    return 1;
  }
  ::setenv("QUILLMAR_DISPATCHER_SOCKET", dispatcher.SocketPath().c_str(), 1);
  ::setenv("QUILLMAR_SYSCONFDIR", "/nonexistent/quillmar-bench", 1);
  int status = 1;
  try {
    [[maybe_unused]] auto keptForTheRun = Setup(dispatcher, folder.Path());
    status = RunBenchmarks(argc, argv, Summary);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", Program, e.what());
  }
  return status;
}

}  // namespace quillmar::bench
