// Forwarding through QMDispatcher: one sending thread logs over TCP to
// dispatcher A, whose TCP destination forwards every message to dispatcher
// B, which appends it to a log file. The sender either waits for each reply
// or sends pipelined. Measures messages/s from the first send until B has
// written the last one, and A's processor time per message against the
// sender's (the whole sending process: pipelined, the transport's writer
// thread too). The target: A is never the bottleneck, its time per message
// below the sender's. A's loop (its main thread) is shown apart from its
// forwarding threads, so a gap can be told to one or the other. Thread by
// thread, A's busiest thread is set against the sending thread alone: with a
// processor for each, the busier of the two limits the rate.
// BM_FileOverTcp has A write the file itself under the same waiting sender:
// its loop against BM_ForwardTcp's shows what forwarding adds to the loop,
// apart from what the sender's TCP link costs. With local:1 the sender logs
// to A over its local socket instead, as a program does to the dispatcher
// on its own machine, which then forwards to a central one. lost counts
// what never reached B's file: a pipelined sender that outruns forwarding on
// a busy machine fills A's queue to its bound (64 MiB), and A drops the rest.
//
// QMBENCH_DISPATCHER names another QMDispatcher build to run as A (an older
// one, say), so that two builds can be measured in the same minutes; B is
// always this build's.
//
// QMBENCH_SOAK=N instead forwards N messages from a pipelined sender and
// prints A's and B's resident memory every tenth of them; not part of CI.
// The sender keeps at most kSoakAhead messages ahead of B's file, so that A's
// memory shows what forwarding keeps, not a backlog that grows with the
// sender's lead (its queue holds as many as --forward-queue allows).
#include <benchmark/benchmark.h>
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "LogTexts.h"
#include "ProcessStats.h"
#include "support/DispatcherHarness.h"

#ifndef QUILLMAR_DISPATCHER_BIN
int main() {
  std::printf("DispatcherForward_bench: not measured, this build has no QMDispatcher\n");
  return 0;
}
#else

namespace quillmar {
namespace {

using Clock = std::chrono::steady_clock;
bench::TLogTexts GTexts;

// Counts the lines of a file that grows, reading only what is new.
class TLineCounter {
 public:
  explicit TLineCounter(std::string Path) : FPath(std::move(Path)) {}
  std::size_t Count() {
    if (!FIn.is_open()) FIn.open(FPath, std::ios::binary);
    if (!FIn.is_open()) return 0;
    FIn.clear();
    char buffer[1 << 16];
    while (FIn.read(buffer, sizeof(buffer)) || FIn.gcount() > 0) {
      FLines += static_cast<std::size_t>(std::count(buffer, buffer + FIn.gcount(), '\n'));
      if (!FIn) break;
    }
    return FLines;
  }
  // Waits, up to Timeout, until the file holds Lines lines, or until none
  // came for Stall: what the first dispatcher dropped at its queue's bound
  // (counted on its standard error) never comes.
  std::size_t WaitFor(std::size_t Lines, std::chrono::seconds Timeout,
                      std::chrono::seconds Stall = std::chrono::seconds(5)) {
    const auto end = Clock::now() + Timeout;
    auto grew = Clock::now();
    for (std::size_t before = FLines; Count() < Lines; before = FLines) {
      const auto now = Clock::now();
      if (FLines != before) grew = now;
      if (now >= end || now - grew >= Stall) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return FLines;
  }

 private:
  std::string FPath;
  std::ifstream FIn;
  std::size_t FLines = 0;
};

// A's program: QMBENCH_DISPATCHER, else this build's.
std::string ProgramA() {
  const char* program = std::getenv("QMBENCH_DISPATCHER");
  return program ? program : QUILLMAR_DISPATCHER_BIN;
}

// Where A sends what it gets: on to B, or into a file of its own.
enum class TAWrites { Forward, File };
// How the sender reaches A.
enum class TSenderLink { Tcp, Local };

// Dispatchers A and B, and a logger that sends to A what A forwards to B (or
// writes itself).
struct TForwarding {
  explicit TForwarding(bool Pipelined, TAWrites Writes = TAWrites::Forward,
                       TSenderLink Sender = TSenderLink::Tcp)
      : B(FolderB.Path(), {}, test::ChildProcess::TOutput::Discard),
        A(FolderA.Path(), {"--forward-queue", "10000000"}, test::ChildProcess::TOutput::Discard,
          ProgramA()),
        File((Writes == TAWrites::Forward ? FolderB : FolderA).Path() + "/forwarded.jsonl"),
        Lines(File) {
    if (Writes == TAWrites::File)
      Destination.SetAsString("File[Path=" + File + "]");
    else
      Destination.SetAsString("TCP[Host=127.0.0.1;Port=" + std::to_string(B.Port()) +
                              ";RemoteDestinationDetails=File[Path=" + File + "]]");
    Logger.SetCategory("Orders");
    Logger.SetDestination(&Destination);
    std::unique_ptr<TQuillmarConnection> connection;
    if (Sender == TSenderLink::Local) {
      ::setenv("QUILLMAR_DISPATCHER_SOCKET", A.SocketPath().c_str(), 1);
      connection = std::make_unique<TQuillmarCopyDataConnection>();
    } else {
      connection = std::make_unique<TQuillmarTcpConnection>("127.0.0.1", A.Port());
    }
    Link = connection.get();
    Link->SetPipelined(Pipelined);
    Logger.UseConnection(std::move(connection));
  }
  bool Ready() { return A.Ready() && B.Ready(); }

  const test::ScratchFolder FolderA, FolderB;
  test::DispatcherHarness B, A;
  const std::string File;
  TLineCounter Lines;
  TQuillmarDestination Destination;
  TQuillmarLogger Logger;
  TQuillmarConnection* Link = nullptr;
};

void Measure(benchmark::State& state, TAWrites Writes) {
  TForwarding run(state.range(0) != 0, Writes,
                  state.range(1) != 0 ? TSenderLink::Local : TSenderLink::Tcp);
  if (!run.Ready()) return state.SkipWithError("a dispatcher did not start");
  run.Logger.SendNote("warm-up");  // connects and registers outside the measurement
  if (run.Lines.WaitFor(1, std::chrono::seconds(10)) != 1)
    return state.SkipWithError("the warm-up message was not forwarded");

  const double aBefore = bench::ProcessCpuSeconds(run.A.Process().Pid());
  const double aLoopBefore = bench::MainThreadCpuSeconds(run.A.Process().Pid());
  const double bBefore = bench::ProcessCpuSeconds(run.B.Process().Pid());
  const double senderBefore = bench::SelfCpuSeconds();
  const double senderThreadBefore = bench::ThisThreadCpuSeconds();
  const auto aThreadsBefore = bench::ThreadCpuSeconds(run.A.Process().Pid());
  const auto start = Clock::now();
  std::size_t sent = 1;
  for (auto _ : state) {
    run.Logger.SendNote(GTexts.Next());
    ++sent;
  }
  run.Link->Flush();
  const double senderCpu = bench::SelfCpuSeconds() - senderBefore;
  const double senderThreadCpu = bench::ThisThreadCpuSeconds() - senderThreadBefore;
  const std::size_t written = run.Lines.WaitFor(sent, std::chrono::seconds(120));
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double aCpu = bench::ProcessCpuSeconds(run.A.Process().Pid()) - aBefore;
  const double aLoopCpu = bench::MainThreadCpuSeconds(run.A.Process().Pid()) - aLoopBefore;
  const double bCpu = bench::ProcessCpuSeconds(run.B.Process().Pid()) - bBefore;
  const double aBusiest = bench::BusiestThreadSeconds(run.A.Process().Pid(), aThreadsBefore);

  const double n = static_cast<double>(sent - 1);
  state.counters["forwarded_per_s"] = static_cast<double>(written - 1) / elapsed;
  state.counters["lost"] = static_cast<double>(sent) - static_cast<double>(written);
  state.counters["A_cpu_us"] = aCpu * 1e6 / n;
  state.counters["A_loop_cpu_us"] = aLoopCpu * 1e6 / n;
  state.counters["A_fwd_cpu_us"] = (aCpu - aLoopCpu) * 1e6 / n;
  state.counters["B_cpu_us"] = bCpu * 1e6 / n;
  state.counters["sender_cpu_us"] = senderCpu * 1e6 / n;
  state.counters["A_over_sender"] = senderCpu > 0 ? aCpu / senderCpu : 0;
  state.counters["A_busiest_thread_us"] = aBusiest * 1e6 / n;
  state.counters["sender_thread_us"] = senderThreadCpu * 1e6 / n;
  state.counters["busiest_over_sender_thread"] =
      senderThreadCpu > 0 ? aBusiest / senderThreadCpu : 0;
}

void BM_ForwardTcp(benchmark::State& state) { Measure(state, TAWrites::Forward); }
// The same sender with A writing the file itself: what forwarding adds to A's
// loop is the gap between the two, the link to the sender being the same.
void BM_FileOverTcp(benchmark::State& state) { Measure(state, TAWrites::File); }

// Processor time is read in clock ticks: the pipelined sender, some ten
// times cheaper per message, sends ten times as many for the same precision.
BENCHMARK(BM_ForwardTcp)
    ->ArgNames({"pipelined", "local"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Iterations(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardTcp)
    ->ArgNames({"pipelined", "local"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileOverTcp)
    ->ArgNames({"pipelined", "local"})
    ->Args({0, 0})
    ->Iterations(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

constexpr long kSoakAhead = 50'000;

int Soak(long Count) {
  TForwarding run(true);
  if (!run.Ready()) {
    std::fprintf(stderr, "DispatcherForward_bench: a dispatcher did not start\n");
    return 1;
  }
  const pid_t a = run.A.Process().Pid(), b = run.B.Process().Pid();
  const long step = std::max(1L, Count / 10);
  std::printf("messages,A_rss_kib,B_rss_kib,written\n0,%ld,%ld,0\n", bench::ResidentKiB(a),
              bench::ResidentKiB(b));
  for (long i = 1; i <= Count; ++i) {
    run.Logger.SendNote(GTexts.Next());
    if (i % 1000 == 0 && i > kSoakAhead)
      run.Lines.WaitFor(static_cast<std::size_t>(i - kSoakAhead), std::chrono::seconds(60));
    if (i % step != 0) continue;
    std::printf("%ld,%ld,%ld,%zu\n", i, bench::ResidentKiB(a), bench::ResidentKiB(b),
                run.Lines.Count());
    std::fflush(stdout);
  }
  run.Link->Flush();
  const std::size_t written = run.Lines.WaitFor(static_cast<std::size_t>(Count), std::chrono::seconds(300));
  std::printf("end,%ld,%ld,%zu\n", bench::ResidentKiB(a), bench::ResidentKiB(b), written);
  return written == static_cast<std::size_t>(Count) ? 0 : 1;
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  ::setenv("QUILLMAR_SYSCONFDIR", "/nonexistent/quillmar-bench", 1);
  if (const char* soak = std::getenv("QMBENCH_SOAK")) return quillmar::Soak(std::atol(soak));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#endif  // QUILLMAR_DISPATCHER_BIN
