// How many messages one thread gets through a connection, waiting for each
// reply and pipelined, over the local socket and TCP, into a minimal stub
// and into QMDispatcher (its view thrown away), and what each costs the
// dispatcher in CPU time.
//
// Each iteration sends a block of messages and waits (Flush) until all are
// answered, so the rate counts delivered messages. The dispatcher's CPU time
// is read from /proc for its process (user plus system), before and after.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "BenchTargets.h"
#include "ProcessStats.h"

#ifndef QUILLMAR_DISPATCHER_BIN
int main() {
  std::printf("Throughput_bench: not measured, this build has no QMDispatcher\n");
  return 0;
}
#else

namespace quillmar {
namespace {

constexpr int kBlock = 2'000;

using namespace bench;  // targets and transports

enum TMode { Waiting, Pipelined };

void Throughput(benchmark::State& state, TTarget Target, TTransport Transport, TMode Mode) {
  TQuillmarLogger logger;
  TQuillmarConnection* link = Connect(logger, Target, Transport, Mode == Pipelined);
  if (link == nullptr) return state.SkipWithError("no dispatcher answers");

  const pid_t pid = Target == Dispatcher ? gDispatcher->Process().Pid() : 0;
  const double cpu0 = pid ? ProcessCpuSeconds(pid) : 0;
  bench::gSysCallCounts.Reset();
  const std::uint64_t allocations = bench::AllocationCount();
  std::int64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBlock; ++i) logger.SendNote(kNote);
    if (!link->Flush() || !logger.Enabled()) break;
    sent += kBlock;
  }
  const std::uint64_t calls = bench::gSysCallCounts.Calls;
  if (!logger.Enabled()) return state.SkipWithError("a send failed and the logger switched off");
  state.SetItemsProcessed(sent);
  const double perMessage = sent > 0 ? 1.0 / static_cast<double>(sent) : 0;
  state.counters["syscalls/msg"] = static_cast<double>(calls) * perMessage;
  // The sending thread's own: what a send costs the caller.
  state.counters["allocs/msg"] =
      static_cast<double>(bench::AllocationCount() - allocations) * perMessage;
  if (pid) state.counters["disp_cpu_us/msg"] = (ProcessCpuSeconds(pid) - cpu0) * 1e6 * perMessage;
}

#define QM_THROUGHPUT(Target, Transport, Mode)                              \
  void BM_##Target##_##Transport##_##Mode(benchmark::State& state) {        \
    Throughput(state, Target, Transport, Mode);                             \
  }                                                                         \
  BENCHMARK(BM_##Target##_##Transport##_##Mode)->UseRealTime()->MinTime(1.0)

QM_THROUGHPUT(Stub, Local, Waiting);
QM_THROUGHPUT(Stub, Local, Pipelined);
QM_THROUGHPUT(Stub, Tcp, Waiting);
QM_THROUGHPUT(Stub, Tcp, Pipelined);
QM_THROUGHPUT(Dispatcher, Local, Waiting);
QM_THROUGHPUT(Dispatcher, Local, Pipelined);
QM_THROUGHPUT(Dispatcher, Tcp, Waiting);
QM_THROUGHPUT(Dispatcher, Tcp, Pipelined);

// Messages a second the pipelined mode should reach from one thread: a
// million into the stub over the local socket, half that through
// QMDispatcher; 0 where none is set.
double PipelinedTarget(std::string_view Into, std::string_view Transport) {
  if (Into == "Dispatcher") return 5e5;
  return Transport == "Local" ? 1e6 : 0;
}

void PrintSummary(const bench::TSummaryReporter& r) {
  std::printf("\nmessages/s, one sending thread, each block of %d answered before the next\n",
              kBlock);
  std::printf("%-11s %-9s %12s %12s %9s %13s %13s %13s\n", "into", "transport", "waiting",
              "pipelined", "gain", "syscalls/msg", "allocs/msg", "disp_cpu_us");
  for (const char* into : {"Stub", "Dispatcher"}) {
    for (const char* transport : {"Local", "Tcp"}) {
      const std::string base = std::string("BM_") + into + "_" + transport + "_";
      const bench::TFigure* waiting = r.Find(base + "Waiting");
      const bench::TFigure* pipelined = r.Find(base + "Pipelined");
      const auto rate = [&](const bench::TFigure* f) {
        return f && f->RealNs > 0 ? 1e9 * kBlock / f->RealNs : 0.0;
      };
      const auto counter = [&](const bench::TFigure* f, const char* name) -> const double* {
        if (f == nullptr) return nullptr;
        const auto it = f->Counters.find(name);
        return it != f->Counters.end() ? &it->second : nullptr;
      };
      const double w = rate(waiting), p = rate(pipelined), gain = w > 0 ? p / w : 0;
      const double target = PipelinedTarget(into, transport);
      std::printf("%-11s %-9s %12s %12s %9s %6s|%-6s %6s|%-6s %6s|%-6s %s\n", into, transport,
                  bench::FormatFigure(w > 0 ? &w : nullptr, "%.0f").c_str(),
                  bench::FormatFigure(p > 0 ? &p : nullptr, "%.0f").c_str(),
                  bench::FormatFigure(gain > 0 ? &gain : nullptr, "%.1fx").c_str(),
                  bench::FormatFigure(counter(waiting, "syscalls/msg")).c_str(),
                  bench::FormatFigure(counter(pipelined, "syscalls/msg")).c_str(),
                  bench::FormatFigure(counter(waiting, "allocs/msg")).c_str(),
                  bench::FormatFigure(counter(pipelined, "allocs/msg")).c_str(),
                  bench::FormatFigure(counter(waiting, "disp_cpu_us/msg")).c_str(),
                  bench::FormatFigure(counter(pipelined, "disp_cpu_us/msg")).c_str(),
                  pipelined && target > 0 && p < target ? "under target" : "");
    }
  }
  std::printf("per message, waiting|pipelined: the client's system calls through the transports,"
              " the sending\nthread's allocations, QMDispatcher's CPU time (user and system);"
              " load average %s\n",
              bench::LoadAverage().c_str());
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  using namespace quillmar;
  // Installed before any transport runs: a pipelined writer uses it too.
  return bench::RunWithStubAndDispatcher("Throughput_bench", argc, argv, PrintSummary, [] {
    quillmar::detail::SetSysCalls(bench::CountingSysCalls());
  });
}

#endif  // QUILLMAR_DISPATCHER_BIN
