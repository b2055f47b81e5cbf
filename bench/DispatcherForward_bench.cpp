// Forwarding through QMDispatcher: one sending thread logs over TCP to
// dispatcher A, whose TCP destination forwards every message to dispatcher
// B, which appends it to a log file. Measures messages/s from the first send
// until B has written the last one, and A's processor time per message (its
// user + system time, read with getrusage once it has been reaped) against
// the sender's (this thread's). The target: A is never the bottleneck, its
// time per message below the sender's.
#include <benchmark/benchmark.h>
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "support/DispatcherHarness.h"

#ifndef QUILLMAR_DISPATCHER_BIN
int main() {
  std::printf("DispatcherForward_bench: not measured, this build has no QMDispatcher\n");
  return 0;
}
#else

namespace quillmar {
namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double CpuSeconds(int Who) {
  rusage usage{};
  getrusage(Who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

std::size_t CountLines(const std::string& Path) {
  std::ifstream in(Path);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

void BM_ForwardTcp(benchmark::State& state) {
  const test::ScratchFolder folderA, folderB;
  test::DispatcherHarness b(folderB.Path(), {}, test::ChildProcess::TOutput::Discard);
  auto a = std::make_unique<test::DispatcherHarness>(
      folderA.Path(), std::vector<std::string>{"--forward-queue", "10000000"},
      test::ChildProcess::TOutput::Discard);
  if (!a->Ready() || !b.Ready()) return state.SkipWithError("a dispatcher did not start");
  const std::string file = folderB.Path() + "/forwarded.jsonl";
  TQuillmarDestination destination;
  destination.SetAsString("TCP[Host=127.0.0.1;Port=" + std::to_string(b.Port()) +
                          ";RemoteDestinationDetails=File[Path=" + file + "]]");
  TQuillmarLogger logger;
  logger.SetCategory("Orders");
  logger.SetDestination(&destination);
  logger.ConnectUsingTcp("127.0.0.1", a->Port());
  logger.SendNote("warm-up");  // connects and registers outside the measurement

  const double senderBefore = CpuSeconds(RUSAGE_THREAD);
  const auto start = std::chrono::steady_clock::now();
  std::size_t sent = 1;
  for (auto _ : state) {
    logger.SendNote("order 4711 shipped to the warehouse at the east gate");
    ++sent;
  }
  const double senderCpu = CpuSeconds(RUSAGE_THREAD) - senderBefore;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (CountLines(file) < sent && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t written = CountLines(file);

  // A's time: what the reaped children used grows by A's share alone.
  const double childrenBefore = CpuSeconds(RUSAGE_CHILDREN);
  logger.ConnectUsingCopyData();  // ends the TCP link before A stops
  a->Process().Signal(SIGTERM);
  a->Process().Wait();
  const double dispatcherCpu = CpuSeconds(RUSAGE_CHILDREN) - childrenBefore;

  const double n = static_cast<double>(sent - 1);
  state.counters["forwarded_per_s"] = static_cast<double>(written) / elapsed;
  state.counters["lost"] = static_cast<double>(sent - written);
  state.counters["A_cpu_us_per_msg"] = dispatcherCpu * 1e6 / n;
  state.counters["sender_cpu_us_per_msg"] = senderCpu * 1e6 / n;
  state.counters["A_over_sender"] = senderCpu > 0 ? dispatcherCpu / senderCpu : 0;
}

BENCHMARK(BM_ForwardTcp)->Iterations(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmar

BENCHMARK_MAIN();

#endif  // QUILLMAR_DISPATCHER_BIN
