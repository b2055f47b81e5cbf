// How long a pipelined message waits for its reply when one thread sends at
// half the rate it can reach: over the local socket and TCP, into a minimal
// stub and into QMDispatcher (its view thrown away).
//
// Each run first measures its own ceiling (messages sent as fast as one
// thread can, until all are answered), then sends at half that rate on a
// fixed schedule and times every message from the start of its send call to
// the read that brought its reply (the writer's answered-frames hook). The
// sender sleeps until a message is due; a sleep overshoots its slot by tens
// of microseconds, so the messages that fell due meanwhile go out back to
// back, as from a program that logs between pieces of work. Spinning
// instead would take the core the writer and the dispatcher need.
//
// QMBENCH_PACED_RATE=<messages/s> paces at that rate instead of half the
// ceiling, so that runs on a machine whose load changes compare alike.
// QMBENCH_STUB_HOLD_US=<us> has the stub answer each read that long after
// it (reading on meanwhile), as a dispatcher slow to answer but keeping up.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "BenchTargets.h"
#include "QuillmarPipeline.h"

#ifndef QUILLMAR_DISPATCHER_BIN
int main() {
  std::printf("PipelineLatency_bench: not measured, this build has no QMDispatcher\n");
  return 0;
}
#else

namespace quillmar {
namespace {

using TClock = std::chrono::steady_clock;

constexpr int kCeilingMessages = 200'000;
constexpr double kPacedSeconds = 2.0;
constexpr std::size_t kMostSamples = 2'000'000;

using namespace bench;  // targets and transports

// When each timed message was sent and when its reply came: the sender
// fills Sent, the writer's hook fills Answered, in queue order.
struct TTimings {
  std::vector<TClock::time_point> Sent;
  std::vector<TClock::time_point> Answered;
  std::size_t Count = 0;  // replies seen; the writer's own
  std::size_t Reads = 0;  // reads that brought replies
  std::size_t MostInRead = 0;
};

std::atomic<TTimings*> GTimings{nullptr};

void OnAnswered(std::size_t Frames) noexcept {
  TTimings* t = GTimings.load(std::memory_order_acquire);
  if (t == nullptr) return;
  const TClock::time_point now = TClock::now();
  ++t->Reads;
  t->MostInRead = std::max(t->MostInRead, Frames);
  for (std::size_t i = 0; i < Frames && t->Count < t->Answered.size(); ++i)
    t->Answered[t->Count++] = now;
}

// How long the threads of process Pid have waited, runnable, for a
// processor (the second figure of each thread's schedstat), in seconds.
double RunQueueSeconds(pid_t Pid) {
  double waited = 0;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double running = 0, delay = 0;
    if (in >> running >> delay) waited += delay / 1e9;
  }
  return waited;
}

double PacedRate(double Ceiling) {
  const char* fixed = std::getenv("QMBENCH_PACED_RATE");
  const double rate = fixed != nullptr ? std::atof(fixed) : 0;
  return rate > 0 ? rate : Ceiling / 2;
}

double Seconds(TClock::duration D) { return std::chrono::duration<double>(D).count(); }

// The q-quantile of sorted values (nearest rank).
double Quantile(const std::vector<double>& Sorted, double Q) {
  if (Sorted.empty()) return 0;
  const auto rank = static_cast<std::size_t>(Q * static_cast<double>(Sorted.size() - 1) + 0.5);
  return Sorted[std::min(rank, Sorted.size() - 1)];
}

void Latency(benchmark::State& state, TTarget Target, TTransport Transport) {
  TQuillmarLogger logger;
  TQuillmarConnection* link = Connect(logger, Target, Transport, true);
  if (link == nullptr) return state.SkipWithError("no dispatcher answers");

  for (auto _ : state) {
    const auto start = TClock::now();
    for (int i = 0; i < kCeilingMessages; ++i) logger.SendNote(kNote);
    if (!link->Flush()) return state.SkipWithError("the ceiling run was not answered");
    const double ceiling = kCeilingMessages / Seconds(TClock::now() - start);

    const double rate = PacedRate(ceiling);
    const auto count = std::min(kMostSamples, static_cast<std::size_t>(rate * kPacedSeconds));
    TTimings timings;
    timings.Sent.resize(count);
    timings.Answered.resize(count);
    GTimings.store(&timings, std::memory_order_release);
    const auto interval = std::chrono::duration_cast<TClock::duration>(
        std::chrono::duration<double>(1.0 / rate));
    // The stub serves from a thread of this process; QMDispatcher is a
    // process of its own.
    const auto waited = [&] {
      return RunQueueSeconds(::getpid()) +
             (Target == Dispatcher ? RunQueueSeconds(gDispatcher->Process().Pid()) : 0);
    };
    const double waitedBefore = waited();
    const auto begin = TClock::now();
    for (std::size_t i = 0; i < count; ++i) {
      const auto due = begin + interval * static_cast<long>(i);
      TClock::time_point now = TClock::now();
      if (now < due) {
        std::this_thread::sleep_until(due);
        now = TClock::now();
      }
      timings.Sent[i] = now;
      logger.SendNote(kNote);
    }
    const double paced = static_cast<double>(count) / Seconds(TClock::now() - begin);
    const bool answered = link->Flush();
    const double cpuWait = waited() - waitedBefore;
    GTimings.store(nullptr, std::memory_order_release);
    if (!answered || timings.Count != count || !logger.Enabled())
      return state.SkipWithError("the paced run was not answered in full");

    std::vector<double> us(count);
    for (std::size_t i = 0; i < count; ++i)
      us[i] = Seconds(timings.Answered[i] - timings.Sent[i]) * 1e6;
    std::sort(us.begin(), us.end());
    state.counters["ceiling/s"] = ceiling;
    state.counters["paced/s"] = paced;
    state.counters["p50_us"] = Quantile(us, 0.50);
    state.counters["p99_us"] = Quantile(us, 0.99);
    state.counters["p999_us"] = Quantile(us, 0.999);
    state.counters["max_us"] = us.back();
    state.counters["cpu_wait_ms"] = cpuWait * 1e3;
    // How the replies came: many per read means the messages went out in
    // large batches, each waiting for the whole of its batch.
    state.counters["per_read"] = static_cast<double>(count) / static_cast<double>(timings.Reads);
    state.counters["most_per_read"] = static_cast<double>(timings.MostInRead);
  }
}

#define QM_LATENCY(Target, Transport)                                      \
  void BM_##Target##_##Transport(benchmark::State& state) {                \
    Latency(state, Target, Transport);                                     \
  }                                                                        \
  BENCHMARK(BM_##Target##_##Transport)->UseRealTime()->Iterations(1)

QM_LATENCY(Stub, Local);
QM_LATENCY(Stub, Tcp);
QM_LATENCY(Dispatcher, Local);
QM_LATENCY(Dispatcher, Tcp);

void PrintSummary(const bench::TSummaryReporter& r) {
  std::printf("\npipelined, one sending thread at half its ceiling (or QMBENCH_PACED_RATE): send call to reply, us\n");
  std::printf("%-11s %-9s %11s %11s %9s %9s %9s %9s %9s %9s %9s\n", "into", "transport",
              "ceiling/s", "paced/s", "p50", "p99", "p99.9", "max", "per read", "most", "cpu wait");
  for (const char* target : {"Stub", "Dispatcher"}) {
    for (const char* transport : {"Local", "Tcp"}) {
      const bench::TFigure* f = r.Find(std::string("BM_") + target + "_" + transport);
      const auto counter = [&](const char* name) -> const double* {
        if (f == nullptr) return nullptr;
        const auto it = f->Counters.find(name);
        return it != f->Counters.end() ? &it->second : nullptr;
      };
      std::printf("%-11s %-9s %11s %11s %9s %9s %9s %9s %9s %9s %9s\n", target, transport,
                  bench::FormatFigure(counter("ceiling/s"), "%.0f").c_str(),
                  bench::FormatFigure(counter("paced/s"), "%.0f").c_str(),
                  bench::FormatFigure(counter("p50_us"), "%.1f").c_str(),
                  bench::FormatFigure(counter("p99_us"), "%.1f").c_str(),
                  bench::FormatFigure(counter("p999_us"), "%.1f").c_str(),
                  bench::FormatFigure(counter("max_us"), "%.0f").c_str(),
                  bench::FormatFigure(counter("per_read"), "%.1f").c_str(),
                  bench::FormatFigure(counter("most_per_read"), "%.0f").c_str(),
                  bench::FormatFigure(counter("cpu_wait_ms"), "%.0f").c_str());
    }
  }
  std::printf("per read, most: replies one read of the writer brought; cpu wait: ms the\n"
              "threads of the sender (writer and stub with it) and of QMDispatcher were ready to\n"
              "run but waited for a processor in the paced part: what other programs cost the\n"
              "tail. Load average %s\n",
              bench::LoadAverage().c_str());
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  using namespace quillmar;
  quillmar::detail::SetAnsweredHook(OnAnswered);
  return bench::RunWithStubAndDispatcher("PipelineLatency_bench", argc, argv, PrintSummary);
}

#endif  // QUILLMAR_DISPATCHER_BIN
