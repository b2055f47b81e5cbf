// A logger's send end to end to a real QMDispatcher, over the local socket
// and over TCP, against the floor: the same frame written by hand on a
// blocking socket to the same dispatcher, and its 4-byte reply read back.
// The summary gives each send's cost as a ratio to its floor.
//
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarProtocol.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchDispatcher.h"
#include "BenchSockets.h"

#ifndef QUILLMAR_DISPATCHER_BIN
// Built without the tools (QUILLMAR_BUILD_TOOLS=OFF): nothing to measure against.
int main() {
  std::printf("Transport_bench: not measured, this build has no QMDispatcher\n");
  return 0;
}
#else

namespace quillmar {
namespace {

using bench::ConnectTcp;
using bench::ConnectUnix;
using bench::PingPong;

// Lives from main's start to its end, so that it is stopped before exit.
test::DispatcherHarness* GDispatcher = nullptr;

test::DispatcherHarness& Dispatcher() { return *GDispatcher; }

// ---- The frames the logger sends ----

// Keeps the packets a logger hands over: its registration, then its message.
class TCaptureConnection : public TQuillmarConnection {
 public:
  explicit TCaptureConnection(std::vector<std::string>& Packets) : FPackets(Packets) {}

 protected:
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override {
    FPackets.push_back(Msg.AsTransportPacket());
    return 1;
  }

 private:
  std::vector<std::string>& FPackets;
};

constexpr std::string_view kNote = "Order 10248 shipped to Reims";

void PrepareLogger(TQuillmarLogger& Logger) { Logger.SetCategory("Orders"); }

std::string Frame(const std::string& Packet) {
  const auto header =
      protocol::MakeHeader(protocol::kKindPlain, static_cast<std::int32_t>(Packet.size()));
  return std::string(header.begin(), header.end()) + Packet;
}

struct TFrames {
  std::string Registration;
  std::string Message;
};

// The frames of the send the end-to-end benchmarks make, byte for byte but
// for the DispatchID and the time stamp.
const TFrames& Frames() {
  static const TFrames frames = [] {
    std::vector<std::string> packets;
    TQuillmarLogger logger;
    PrepareLogger(logger);
    logger.UseConnection(std::make_unique<TCaptureConnection>(packets));
    logger.SendNote(kNote);
    if (packets.size() != 2) return TFrames{};
    return TFrames{Frame(packets[0]), Frame(packets[1])};
  }();
  return frames;
}

// ---- The floor: a hand-written client on a blocking socket (BenchSockets.h) ----

void Floor(benchmark::State& state, int Fd) {
  const TFrames& frames = Frames();
  if (Fd < 0) return state.SkipWithError("cannot connect to QMDispatcher");
  if (frames.Message.empty()) {
    ::close(Fd);
    return state.SkipWithError("no frames captured");
  }
  bool ok = PingPong(Fd, frames.Registration);
  for (auto _ : state) {
    if (!ok) break;
    ok = PingPong(Fd, frames.Message);
  }
  ::close(Fd);
  if (!ok) state.SkipWithError("QMDispatcher refused a frame or closed the link");
}

void BM_Floor_Unix(benchmark::State& state) {
  Floor(state, ConnectUnix(Dispatcher().SocketPath()));
}
void BM_Floor_Tcp(benchmark::State& state) { Floor(state, ConnectTcp(Dispatcher().Port())); }

// ---- End to end: a logger's send ----

void EndToEnd(benchmark::State& state, TQuillmarLogger& Logger) {
  PrepareLogger(Logger);
  Logger.SendNote(kNote);  // connects and registers outside the loop
  for (auto _ : state) {
    if (!Logger.Enabled()) break;
    Logger.SendNote(kNote);
  }
  // A refused or failed send switches the logger off.
  if (!Logger.Enabled()) state.SkipWithError("a send failed and the logger switched off");
}

void BM_Send_Local(benchmark::State& state) {
  TQuillmarLogger logger;
  logger.ConnectUsingCopyData();
  EndToEnd(state, logger);
}

void BM_Send_Tcp(benchmark::State& state) {
  TQuillmarLogger logger;
  logger.ConnectUsingTcp("127.0.0.1", Dispatcher().Port());
  EndToEnd(state, logger);
}

BENCHMARK(BM_Floor_Unix)->UseRealTime();
BENCHMARK(BM_Send_Local)->UseRealTime();
BENCHMARK(BM_Floor_Tcp)->UseRealTime();
BENCHMARK(BM_Send_Tcp)->UseRealTime();

// ---- Paired: floor and send alternating, message by message ----

// On a shared machine with two virtual cores a round trip costs 45 or 100 us
// depending on where the scheduler puts the two processes, and that changes
// from one second to the next: two benchmarks run one after the other can
// see different machines. Alternating the raw frame and the logger's send
// in one loop makes both see the same one. The two placements make each
// side's times bimodal, so the median of each side alone can land on a
// different mode for either (this gave 0.93x, 1.28x and 0.96x in three quiet
// runs); the ratio is therefore taken pair by pair, each pair's two halves
// seen by the same placement, and its median over the pairs. Each pair runs
// in both orders by turns, and the run is repeated (the median of the
// repetitions is the verdict).
double Median(std::vector<double>& Values) {
  if (Values.empty()) return 0;
  const auto middle = Values.begin() + static_cast<std::ptrdiff_t>(Values.size() / 2);
  std::nth_element(Values.begin(), middle, Values.end());
  return *middle;
}

void Paired(benchmark::State& state, int Fd, TQuillmarLogger& Logger) {
  using Clock = std::chrono::steady_clock;
  const TFrames& frames = Frames();
  if (Fd < 0 || frames.Message.empty()) {
    if (Fd >= 0) ::close(Fd);
    return state.SkipWithError("cannot connect to QMDispatcher, or no frames captured");
  }
  PrepareLogger(Logger);
  Logger.SendNote(kNote);
  bool ok = PingPong(Fd, frames.Registration);
  std::vector<double> floorNs, sendNs;
  floorNs.reserve(static_cast<std::size_t>(state.max_iterations));
  sendNs.reserve(static_cast<std::size_t>(state.max_iterations));
  // The floor's one send and one recv are made outside the seam.
  const detail::SysCalls previous = detail::SetSysCalls(bench::CountingSysCalls());
  bench::gSysCallCounts.Reset();
  std::uint64_t allocations = 0;
  std::vector<double> ratios;
  ratios.reserve(static_cast<std::size_t>(state.max_iterations));
  bool floorFirst = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (floorFirst) ok = ok && PingPong(Fd, frames.Message);
    const auto t1 = Clock::now();
    const std::uint64_t before = bench::AllocationCount();
    Logger.SendNote(kNote);
    allocations += bench::AllocationCount() - before;
    const auto t2 = Clock::now();
    if (!floorFirst) ok = ok && PingPong(Fd, frames.Message);
    const auto t3 = Clock::now();
    if (!ok || !Logger.Enabled()) break;
    const double floor =
        std::chrono::duration<double, std::nano>(floorFirst ? t1 - t0 : t3 - t2).count();
    const double send = std::chrono::duration<double, std::nano>(t2 - t1).count();
    floorNs.push_back(floor);
    sendNs.push_back(send);
    ratios.push_back(send / floor);
    floorFirst = !floorFirst;
  }
  const std::uint64_t calls = bench::gSysCallCounts.Calls;
  const std::uint64_t wouldBlock = bench::gSysCallCounts.WouldBlock;
  detail::SetSysCalls(previous);
  ::close(Fd);
  if (!ok || !Logger.Enabled()) return state.SkipWithError("a frame or a send failed");
  const auto perSend = [&](std::uint64_t n) {
    return benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
  };
  state.counters["syscalls/send"] = perSend(calls);
  state.counters["eagain/send"] = perSend(wouldBlock);
  state.counters["allocs/send"] = perSend(allocations);
  state.counters["floor_us"] = Median(floorNs) / 1000;
  state.counters["send_us"] = Median(sendNs) / 1000;
  state.counters["ratio"] = Median(ratios);
}

void BM_Paired_Local(benchmark::State& state) {
  TQuillmarLogger logger;
  logger.ConnectUsingCopyData();
  Paired(state, ConnectUnix(Dispatcher().SocketPath()), logger);
}

void BM_Paired_Tcp(benchmark::State& state) {
  TQuillmarLogger logger;
  logger.ConnectUsingTcp("127.0.0.1", Dispatcher().Port());
  Paired(state, ConnectTcp(Dispatcher().Port()), logger);
}

constexpr int kPairedRepetitions = 7;
BENCHMARK(BM_Paired_Local)->UseRealTime()->Repetitions(kPairedRepetitions);
BENCHMARK(BM_Paired_Tcp)->UseRealTime()->Repetitions(kPairedRepetitions);

const double* Counter(const bench::TFigure* Figure, const char* Name) {
  if (Figure == nullptr) return nullptr;
  const auto it = Figure->Counters.find(Name);
  return it != Figure->Counters.end() ? &it->second : nullptr;
}

void PrintSummary(const bench::TSummaryReporter& r) {
  constexpr double kTarget = 1.05;
  std::printf(
      "\nus per message; target: send within %.2fx of its floor. \"paired\" alternates floor and"
      " send\nmessage by message (ratio: median of the pairs' ratios, median of %d runs), the"
      " verdict;\n\"separate\" is the two benchmarks run one after the other, open to the"
      " machine's drift.\n",
      kTarget, kPairedRepetitions);
  std::printf("%-9s %8s %8s %7s %13s %11s  %8s %8s %7s\n", "transport", "floor", "send", "ratio",
              "syscalls/send", "allocs/send", "floor", "send", "ratio");
  std::printf("%-9s %-52s  %s\n", "", "---------------------- paired ----------------------",
              "------- separate -------");
  struct TRow {
    const char* Label;
    const char* Paired;
    const char* FloorName;
    const char* SendName;
  };
  for (const TRow& row : {TRow{"local", "BM_Paired_Local", "BM_Floor_Unix", "BM_Send_Local"},
                          TRow{"tcp", "BM_Paired_Tcp", "BM_Floor_Tcp", "BM_Send_Tcp"}}) {
    const bench::TFigure* paired = r.Find(row.Paired);
    const double* ratio = Counter(paired, "ratio");
    const bench::TFigure* floor = r.Find(row.FloorName);
    const bench::TFigure* send = r.Find(row.SendName);
    double floorUs = 0, sendUs = 0, separate = 0;
    if (floor) floorUs = floor->RealNs / 1000;
    if (send) sendUs = send->RealNs / 1000;
    if (floor && send && floorUs > 0) separate = sendUs / floorUs;
    std::printf("%-9s %8s %8s %7s %13s %11s  %8s %8s %7s %s\n", row.Label,
                bench::FormatFigure(Counter(paired, "floor_us")).c_str(),
                bench::FormatFigure(Counter(paired, "send_us")).c_str(),
                bench::FormatFigure(ratio, "%.2fx").c_str(),
                bench::FormatFigure(Counter(paired, "syscalls/send"), "%.2f").c_str(),
                bench::FormatFigure(Counter(paired, "allocs/send"), "%.2f").c_str(),
                bench::FormatFigure(floor ? &floorUs : nullptr).c_str(),
                bench::FormatFigure(send ? &sendUs : nullptr).c_str(),
                bench::FormatFigure(separate > 0 ? &separate : nullptr, "%.2fx").c_str(),
                ratio && *ratio > kTarget ? "over target" : "");
  }
  std::printf("frame: %zu bytes; the floor makes 2 system calls per message; load average %s\n",
              Frames().Message.size(), bench::LoadAverage().c_str());
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  using namespace quillmar;
  return bench::RunWithDispatcher("Transport_bench", argc, argv, PrintSummary,
                                  [](test::DispatcherHarness& Dispatcher, const std::string&) {
                                    GDispatcher = &Dispatcher;
                                    return 0;
                                  });
}

#endif  // QUILLMAR_DISPATCHER_BIN
