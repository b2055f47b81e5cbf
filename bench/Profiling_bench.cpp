// The cost of a scoped method tracer against the explicit EnterMethod and
// ExitMethod pair it is built on, with the logger disabled and enabled into
// a connection that builds the packet but does no I/O; the logger stack's
// push and pop alone; and one against four threads tracing at once through
// one logger (real time per call, so contention shows). The summary gives
// the tracer's extra cost and the allocations per traced call.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarProfiling.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "NullConnection.h"

namespace quillmar {
namespace {

using bench::TNullConnection;

// One logger for every benchmark and thread, made before the threads run.
TQuillmarLogger& SharedLogger() {
  static TQuillmarLogger* logger = [] {
    auto* l = new TQuillmarLogger;
    l->SetCategory("Bench");
    l->UseConnection(std::make_unique<TNullConnection>());
    l->EnterMethod("Warm");  // the registration, outside every loop
    return l;
  }();
  return *logger;
}

// The logger seen through a pointer the compiler cannot see through.
TQuillmarLogger& Target(bool Enabled) {
  TQuillmarLogger* target = &SharedLogger();
  target->SetEnabled(Enabled);
  asm volatile("" : "+r"(target));
  return *target;
}

template <class F>
void Measure(benchmark::State& state, bool Enabled, const F& Call) {
  TQuillmarLogger& logger = Target(Enabled);
  Call(logger);  // warms the pool and the registrations
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    Call(logger);
    benchmark::ClobberMemory();
  }
  state.counters["allocs/call"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void Pair(TQuillmarLogger& Logger) {
  Logger.EnterMethod("Routine");
  Logger.ExitMethod("Routine");
}

void Traced(TQuillmarLogger& Logger) { auto trace = Logger.TraceMethod("Routine", tmoTraceOnly); }

void BM_PairDisabled(benchmark::State& state) { Measure(state, false, Pair); }
void BM_TracerDisabled(benchmark::State& state) { Measure(state, false, Traced); }
void BM_PairEnabled(benchmark::State& state) { Measure(state, true, Pair); }
void BM_TracerEnabled(benchmark::State& state) { Measure(state, true, Traced); }
BENCHMARK(BM_PairDisabled);
BENCHMARK(BM_TracerDisabled);
BENCHMARK(BM_PairEnabled);
BENCHMARK(BM_TracerEnabled);

// The part of a traced call that the process-wide stack costs.
void BM_StackPushPop(benchmark::State& state) {
  TQuillmarLogger& logger = SharedLogger();
  TQuillmarStack& stack = LoggerStack();
  for (auto _ : state) stack.Withdraw(stack.Push(logger));
}
BENCHMARK(BM_StackPushPop)->Name("StackPushPop/threads:1")->Threads(1)->UseRealTime();
BENCHMARK(BM_StackPushPop)->Name("StackPushPop/threads:4")->Threads(4)->UseRealTime();

// Real time per call across all threads: with four threads on two cores,
// perfect scaling shows as half the one-thread figure.
void BM_TracerDisabledThreads(benchmark::State& state) {
  TQuillmarLogger& logger = Target(false);
  for (auto _ : state) {
    Traced(logger);
    benchmark::ClobberMemory();
  }
}
// The summary keeps figures by name, hence one name per thread count.
BENCHMARK(BM_TracerDisabledThreads)->Name("TracerDisabled/threads:1")->Threads(1)->UseRealTime();
BENCHMARK(BM_TracerDisabledThreads)->Name("TracerDisabled/threads:4")->Threads(4)->UseRealTime();

const bench::TFigure* Figure(const bench::TSummaryReporter& r, const char* Name) {
  return r.Find(Name);
}

void PrintSummary(const bench::TSummaryReporter& r) {
  std::printf("\nCPU ns per call (median when repeated)\n");
  std::printf("%-10s %10s %10s %10s %14s\n", "logger", "pair", "tracer", "extra", "allocs/tracer");
  for (const auto& [label, pair, tracer] :
       {std::tuple{"disabled", "BM_PairDisabled", "BM_TracerDisabled"},
        std::tuple{"enabled", "BM_PairEnabled", "BM_TracerEnabled"}}) {
    const bench::TFigure* p = Figure(r, pair);
    const bench::TFigure* t = Figure(r, tracer);
    if (p == nullptr || t == nullptr) continue;
    const double extra = t->CpuNs - p->CpuNs;
    const auto allocs = t->Counters.find("allocs/call");
    std::printf("%-10s %10.2f %10.2f %10.2f %14.3g\n", label, p->CpuNs, t->CpuNs, extra,
                allocs != t->Counters.end() ? allocs->second : -1.0);
  }
  if (const bench::TFigure* s = Figure(r, "StackPushPop/threads:1"))
    std::printf("stack push and pop alone: %.2f ns\n", s->CpuNs);
  std::printf("\nreal ns per call and thread, one thread and four (two cores: four threads\n"
              "without contention show about twice the one-thread figure)\n");
  for (const char* name : {"TracerDisabled", "StackPushPop"}) {
    const bench::TFigure* one = Figure(r, (std::string(name) + "/threads:1").c_str());
    const bench::TFigure* four = Figure(r, (std::string(name) + "/threads:4").c_str());
    if (one != nullptr && four != nullptr)
      std::printf("%-26s %8.2f %8.2f\n", name, one->RealNs, four->RealNs);
  }
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  // Nothing here may find or start a real dispatcher.
  ::setenv("QUILLMAR_DISPATCHER_SOCKET", "/nonexistent/quillmar-bench.sock", 1);
  ::setenv("QUILLMAR_SYSCONFDIR", "/nonexistent/quillmar-bench", 1);
  return quillmar::bench::RunBenchmarks(argc, argv, quillmar::PrintSummary);
}
