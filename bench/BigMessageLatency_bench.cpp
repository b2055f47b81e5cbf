// A good client's round-trip latency on a real QMDispatcher while another
// link sends one 60 MiB message (plain, or compressed so that the frame is
// small and all the cost is decoding), against no big message at all.
// Counters: the good client's p50, p99 and worst round trip in microseconds,
// and how many round trips it made while the big message was handled.
//
// QMBENCH_DISPATCHER names another QMDispatcher build to measure (an older
// one, say); QMBENCH_DISPATCHER_ARGS replaces the options given to it
// (default "--max-payload=64M --max-buffered=128M", which a 60 MiB message
// needs; set it empty for a build that has no such options).
#include <quillmar/QuillmarMessage.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "BenchSockets.h"
#include <benchmark/benchmark.h>
#include "support/DispatcherHarness.h"

#ifndef QUILLMAR_DISPATCHER_BIN
int main() {
  std::printf("BigMessageLatency_bench: not measured, this build has no QMDispatcher\n");
  return 0;
}
#else

namespace quillmar {
namespace {

using Clock = std::chrono::steady_clock;

enum TBig { bgNone, bgPlain, bgCompressed };

std::vector<std::string> DispatcherArgs() {
  const char* text = std::getenv("QMBENCH_DISPATCHER_ARGS");
  std::istringstream in(text ? text : "--max-payload=64M --max-buffered=128M");
  std::vector<std::string> args;
  for (std::string arg; in >> arg;) args.push_back(arg);
  return args;
}

// Lives from main's start to its end, so that it is stopped before exit.
test::DispatcherHarness* GDispatcher = nullptr;

test::DispatcherHarness& Dispatcher() { return *GDispatcher; }

std::string Frame(std::int32_t Kind, const std::string& Payload) {
  const auto header = protocol::MakeHeader(Kind, static_cast<std::int32_t>(Payload.size()));
  return std::string(header.begin(), header.end()) + Payload;
}

std::string Packet(const std::string& Text) {
  TQuillmarMessage msg;
  msg.SetMsgText(Text);
  return msg.AsTransportPacket();
}

std::string BigFrame(TBig Kind) {
  const std::string packet = Packet(std::string(60 << 20, 'h'));
  if (Kind == bgPlain) return Frame(protocol::kKindPlain, packet);
  uLongf size = compressBound(static_cast<uLong>(packet.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(packet.data()), static_cast<uLong>(packet.size()), 6);
  out.resize(size);
  return Frame(protocol::kKindCompressed, out);
}

double Percentile(std::vector<double>& Values, double Share) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const auto at = static_cast<std::size_t>(Share * static_cast<double>(Values.size() - 1));
  return Values[at];
}

void BM_GoodClientWhileBigMessage(benchmark::State& state) {
  const auto kind = static_cast<TBig>(state.range(0));
  const int good = bench::ConnectUnix(Dispatcher().SocketPath());
  const int big = bench::ConnectTcp(Dispatcher().Port());
  if (good < 0 || big < 0) return state.SkipWithError("cannot connect to QMDispatcher");
  const std::string small = Frame(protocol::kKindPlain, Packet("good client"));
  const std::string bigFrame = kind == bgNone ? std::string() : BigFrame(kind);
  std::vector<double> micros;
  bool ok = true;
  for (auto _ : state) {
    std::atomic<bool> done{kind == bgNone};
    std::thread sender;
    if (kind != bgNone) {
      sender = std::thread([&] {
        bench::PingPong(big, bigFrame);
        done = true;
      });
    }
    for (int i = 0; ok && (kind == bgNone ? i < 20000 : !done.load()); ++i) {
      const Clock::time_point start = Clock::now();
      ok = bench::PingPong(good, small);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    if (sender.joinable()) sender.join();
  }
  ::close(good);
  ::close(big);
  if (!ok) return state.SkipWithError("QMDispatcher refused a frame or closed the link");
  state.counters["round_trips"] = static_cast<double>(micros.size());
  state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["p50_us"] = Percentile(micros, 0.50);
}

BENCHMARK(BM_GoodClientWhileBigMessage)
    ->ArgName("big")
    ->Arg(bgNone)
    ->Arg(bgPlain)
    ->Arg(bgCompressed)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  using namespace quillmar;
  const test::ScratchFolder folder;
  const char* program = std::getenv("QMBENCH_DISPATCHER");
  test::DispatcherHarness dispatcher(folder.Path(), DispatcherArgs(),
                                     test::ChildProcess::TOutput::Discard,
                                     program ? program : QUILLMAR_DISPATCHER_BIN);
  if (!dispatcher.Ready()) {
    std::fprintf(stderr, "BigMessageLatency_bench: QMDispatcher did not start: %s\n",
                 dispatcher.Reports().c_str());
    return 1;
  }
  GDispatcher = &dispatcher;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  GDispatcher = nullptr;
  return 0;
}

#endif
