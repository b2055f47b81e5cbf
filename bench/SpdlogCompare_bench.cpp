// One thread logging the same short line through spdlog's TCP sink and
// through a pipelined Quillmar connection over TCP, in one run: messages
// per second until every message has arrived.
//
// spdlog's sink writes each formatted line with one send and expects no
// answer; its receiver here only drains the socket and counts lines. A
// Quillmar message counts once its reply came (Flush), from QMDispatcher
// (its view thrown away) or from the minimal stub.
#include <netinet/in.h>
#include <poll.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>
#include <spdlog/sinks/tcp_sink.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchTargets.h"

#ifndef QUILLMAR_DISPATCHER_BIN
// Built without QMDispatcher, this main only prints that nothing was measured and returns 0.
int main() {
  std::printf("SpdlogCompare_bench: not measured, this build has no QMDispatcher\n");
  return 0;
}
#else

namespace quillmar {
namespace {

using namespace std::chrono_literals;

// Messages sent per timed iteration, and the factor PrintSummary turns time into a rate: an
// iteration of 4 ms real time gives 1e9 * 2000 / 4e6 = 500,000 messages a second.
constexpr int kBlock = 2'000;

using namespace bench;  // targets and transports

// A loopback listener that reads whatever comes and counts the lines.
class TLineDrain {
 public:
  // Binding with port 0 lets the kernel choose a free loopback port, which getsockname then reads
  // back into FPort; the serving thread starts last, once FListener and FPort are set.
  TLineDrain() {
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(FListener, 4);
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  // Serve sees FStop only between polls, so the join can wait up to one 50 ms poll timeout.
  ~TLineDrain() {
    FStop = true;
    FThread.join();
    ::close(FListener);
  }
  TLineDrain(const TLineDrain&) = delete;
  TLineDrain& operator=(const TLineDrain&) = delete;

  std::uint16_t Port() const noexcept { return FPort; }
  // The acquire load pairs with the release add in Serve, so a count seen here covers every line
  // counted before it.
  std::uint64_t Lines() const noexcept { return FLines.load(std::memory_order_acquire); }

  // True once Count lines in all have come, false after Timeout.
  bool WaitFor(std::uint64_t Count, std::chrono::milliseconds Timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    while (Lines() < Count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Spins with yield instead of sleeping, so the wait ends as soon as the count is reached, at
      // the cost of a busy core.
      std::this_thread::yield();
    }
    return true;
  }

 private:
  void Serve() {
    std::vector<char> buffer(256 * 1024);
    std::vector<int> links;
    while (!FStop) {
      // The poll list is rebuilt each pass from links; a connection accepted in this pass is first
      // polled in the next.
      std::vector<pollfd> fds{{FListener, POLLIN, 0}};
      for (int fd : links) fds.push_back({fd, POLLIN, 0});
      // Timeouts and errors both just loop back to check FStop.
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents & POLLIN)
        if (const int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
          links.push_back(fd);
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        const ssize_t n = ::recv(fds[i].fd, buffer.data(), buffer.size(), 0);
        // Zero means the peer closed and negative an error; either way the link is closed and
        // dropped from links, while fds, already built, is left as it is.
        if (n <= 0) {
          ::close(fds[i].fd);
          std::erase(links, fds[i].fd);
          continue;
        }
        // Only newline bytes are counted, so a line split across two reads still counts once.
        FLines.fetch_add(static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + n, '\n')),
                         std::memory_order_release);
      }
    }
    for (int fd : links) ::close(fd);
  }

  int FListener = -1;
  std::uint16_t FPort = 0;
  std::atomic<std::uint64_t> FLines{0};
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// One line is sent and awaited before timing, so the connection is made outside the loop. Each
// iteration sends kBlock lines and waits until the drain has counted all of them, so the time
// includes delivery; expected keeps the running total, because the drain's count never resets.
void BM_SpdlogTcpSink(benchmark::State& state) {
  TLineDrain drain;
  auto sink = std::make_shared<spdlog::sinks::tcp_sink_mt>(
      spdlog::sinks::tcp_sink_config("127.0.0.1", drain.Port()));
  spdlog::logger logger("Orders", sink);
  logger.info(kNote);
  std::uint64_t expected = 1;
  // Five seconds without the line means the sink never reached the drain; the benchmark is
  // skipped, not timed.
  if (!drain.WaitFor(expected, 5s)) return state.SkipWithError("the drain got nothing");
  for (auto _ : state) {
    for (int i = 0; i < kBlock; ++i) logger.info(kNote);
    expected += kBlock;
    if (!drain.WaitFor(expected, 5s)) return state.SkipWithError("lines went missing");
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void QuillmarTcp(benchmark::State& state, TTarget Target) {
  TQuillmarLogger logger;
  // True asks for the pipelined mode; null means no dispatcher answered.
  TQuillmarConnection* link = Connect(logger, Target, Tcp, true);
  if (link == nullptr) return state.SkipWithError("no dispatcher answers");
  for (auto _ : state) {
    for (int i = 0; i < kBlock; ++i) logger.SendNote(kNote);
    // Flush returns once every message sent so far has its reply; a failed send switches the
    // logger off, so both are checked.
    if (!link->Flush() || !logger.Enabled()) return state.SkipWithError("not all answered");
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_QuillmarTcpStub(benchmark::State& state) { QuillmarTcp(state, Stub); }
void BM_QuillmarTcpDispatcher(benchmark::State& state) { QuillmarTcp(state, Dispatcher); }

// Real time, because most of each iteration is spent waiting on the other end; each benchmark runs
// at least one second.
BENCHMARK(BM_SpdlogTcpSink)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_QuillmarTcpStub)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_QuillmarTcpDispatcher)->UseRealTime()->MinTime(1.0);

void PrintSummary(const bench::TSummaryReporter& r) {
  const auto rate = [&](const char* name) {
    const bench::TFigure* f = r.Find(name);
    // A missing figure or a zero time gives a rate of 0, which the loop below passes to
    // FormatFigure as null.
    return f && f->RealNs > 0 ? 1e9 * kBlock / f->RealNs : 0.0;
  };
  const double spdlog = rate("BM_SpdlogTcpSink");
  std::printf("\nmessages/s, one thread, every message arrived (answered, for Quillmar)\n");
  std::printf("%-36s %10s %9s\n", "", "messages/s", "x spdlog");
  for (const auto& [label, name] :
       {std::pair{"spdlog tcp_sink_mt", "BM_SpdlogTcpSink"},
        std::pair{"Quillmar pipelined TCP, stub", "BM_QuillmarTcpStub"},
        std::pair{"Quillmar pipelined TCP, QMDispatcher", "BM_QuillmarTcpDispatcher"}}) {
    // The ratio against spdlog: 600,000 messages a second against spdlog's 400,000 gives 1.50x;
    // with no spdlog figure the ratio is 0 and is passed as null.
    const double r = rate(name), ratio = spdlog > 0 ? r / spdlog : 0;
    std::printf("%-36s %10s %9s\n", label, bench::FormatFigure(r > 0 ? &r : nullptr, "%.0f").c_str(),
                bench::FormatFigure(ratio > 0 ? &ratio : nullptr, "%.2fx").c_str());
  }
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  using namespace quillmar;
  return bench::RunWithStubAndDispatcher("SpdlogCompare_bench", argc, argv, PrintSummary);
}

#endif  // QUILLMAR_DISPATCHER_BIN
