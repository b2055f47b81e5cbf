// Messages through a real QMDispatcher into a rotating log file: how many a
// second one sending thread gets through, and what each costs the
// dispatcher's CPU against the sender's (the dispatcher must never be the
// bottleneck: its time per message below the sender's).
//
// Counters: items_per_second (messages/s), dispatcher_cpu_us and
// sender_cpu_us (CPU time per message, user and system), cpu_ratio
// (dispatcher over sender).
//
// QMBENCH_DISPATCHER names another QMDispatcher build to measure (an older
// one, say). QMBENCH_SOAK=N instead sends N messages (1000000 for the soak) and prints
// the dispatcher's resident memory every tenth of them; not part of CI.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/DispatcherHarness.h"

#ifndef QUILLMAR_DISPATCHER_BIN
int main() {
  std::printf("DispatcherFile_bench: not measured, this build has no QMDispatcher\n");
  return 0;
}
#else

namespace quillmar {
namespace {

test::DispatcherHarness* GDispatcher = nullptr;
std::string GFolder;

// User and system CPU time of a process so far, from /proc (a live child
// has no rusage of its own yet).
double ProcessCpuSeconds(pid_t Pid) {
  std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which may hold blanks: state is field 3,
  // utime 14 and stime 15.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ThreadCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long ResidentKiB(pid_t Pid) {
  std::ifstream in("/proc/" + std::to_string(Pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

std::string FileDestination(bool Compressed) {
  return "File[Path=" + GFolder + "/bench" + (Compressed ? "-gz" : "") +
         ";MaxSize=8192;MaxParts=3" + (Compressed ? ";Compressed=true" : "") + "]";
}

// A logger on the dispatcher's local socket with a File destination.
void Prepare(TQuillmarLogger& Logger, TQuillmarDestination& Destination, bool Compressed) {
  Destination.SetAsString(FileDestination(Compressed));
  Logger.SetDestination(&Destination);
  Logger.SetCategory("Orders");
  Logger.ConnectUsingCopyData();
}

constexpr const char* kText = "order 4711 shipped to the warehouse in aisle 12";

void BM_IntoRotatingFile(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  TQuillmarDestination destination;
  TQuillmarLogger logger;
  Prepare(logger, destination, compressed);
  logger.SendNote(kText);  // connects and registers outside the loop
  const pid_t pid = GDispatcher->Process().Pid();
  const double dispatcherStart = ProcessCpuSeconds(pid);
  const double senderStart = ThreadCpuSeconds();
  for (auto _ : state) {
    if (!logger.Enabled()) break;
    logger.SendNote(kText);
  }
  if (!logger.Enabled()) return state.SkipWithError("a send failed and the logger switched off");
  const double n = static_cast<double>(state.iterations());
  const double dispatcher = (ProcessCpuSeconds(pid) - dispatcherStart) / n * 1e6;
  const double sender = (ThreadCpuSeconds() - senderStart) / n * 1e6;
  state.SetItemsProcessed(state.iterations());
  state.counters["dispatcher_cpu_us"] = dispatcher;
  state.counters["sender_cpu_us"] = sender;
  state.counters["cpu_ratio"] = sender > 0 ? dispatcher / sender : 0;
}

BENCHMARK(BM_IntoRotatingFile)->ArgName("gzip")->Arg(0)->Arg(1)->MinTime(3)->UseRealTime();

int Soak(long Count) {
  TQuillmarDestination destination;
  TQuillmarLogger logger;
  Prepare(logger, destination, false);
  const pid_t pid = GDispatcher->Process().Pid();
  const long step = std::max(1L, Count / 10);
  std::printf("messages,dispatcher_rss_kib\n0,%ld\n", ResidentKiB(pid));
  for (long i = 1; i <= Count; ++i) {
    logger.SendNote(kText);
    if (!logger.Enabled()) {
      std::fprintf(stderr, "DispatcherFile_bench: send %ld failed\n", i);
      return 1;
    }
    if (i % step == 0) std::printf("%ld,%ld\n", i, ResidentKiB(pid));
  }
  return 0;
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  using namespace quillmar;
  const test::ScratchFolder folder;
  GFolder = folder.Path();
  const char* program = std::getenv("QMBENCH_DISPATCHER");
  test::DispatcherHarness dispatcher(folder.Path(), {}, test::ChildProcess::TOutput::Discard,
                                     program ? program : QUILLMAR_DISPATCHER_BIN);
  if (!dispatcher.Ready()) {
    std::fprintf(stderr, "DispatcherFile_bench: QMDispatcher did not start: %s\n",
                 dispatcher.Reports().c_str());
    return 1;
  }
  GDispatcher = &dispatcher;
  ::setenv("QUILLMAR_DISPATCHER_SOCKET", dispatcher.SocketPath().c_str(), 1);
  ::setenv("QUILLMAR_SYSCONFDIR", "/nonexistent/quillmar-bench", 1);
  int status = 0;
  if (const char* soak = std::getenv("QMBENCH_SOAK")) {
    status = Soak(std::atol(soak));
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  GDispatcher = nullptr;
  return status;
}

#endif  // QUILLMAR_DISPATCHER_BIN
