// Messages through a real QMDispatcher into a rotating log file: how many a
// second one sending thread gets through, over the local socket or TCP, and
// what each costs the dispatcher's CPU against the sender's (the dispatcher
// must never be the bottleneck: its time per message below the sender's).
// The sender either waits for each reply or sends pipelined; its time is the
// whole sending process's, so pipelined it includes the transport's writer
// thread.
//
// Counters: items_per_second (messages/s), dispatcher_cpu_us and
// sender_cpu_us (CPU time per message, user and system), cpu_ratio
// (dispatcher over sender).
//
// BM_IntoStub is the floor: the same sender into the stub dispatcher, which
// only answers each frame, in a process of its own. Against a sender that
// waits for each reply, most of either side's time is the kernel putting it
// to sleep and waking it, which no receiver can escape; the stub's cpu_ratio
// is the least a dispatcher's can be on this machine.
//
// QMBENCH_DISPATCHER names another QMDispatcher build to measure (an older
// one, say). QMBENCH_SOAK=N instead sends N messages (1000000 for the soak) and prints
// the dispatcher's resident memory every tenth of them; not part of CI.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "LogTexts.h"
#include "ProcessStats.h"
#include "StubProcess.h"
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
bench::TStubProcess* GStub = nullptr;
std::string GFolder;
std::string GStubSocket;

constexpr int kBlock = 1000;
bench::TLogTexts GTexts;

std::string FileDestination(bool Compressed) {
  return "File[Path=" + GFolder + "/bench" + (Compressed ? "-gz" : "") +
         ";MaxSize=8192;MaxParts=3" + (Compressed ? ";Compressed=true" : "") + "]";
}

// A logger with a File destination, on the local socket that
// QUILLMAR_DISPATCHER_SOCKET names or on TcpPort; the connection, kept by
// the logger, for Flush.
TQuillmarConnection* Prepare(TQuillmarLogger& Logger, TQuillmarDestination& Destination,
                             bool Compressed, bool Pipelined, std::uint16_t TcpPort = 0) {
  Destination.SetAsString(FileDestination(Compressed));
  Logger.SetDestination(&Destination);
  Logger.SetCategory("Orders");
  std::unique_ptr<TQuillmarConnection> connection;
  if (TcpPort != 0) {
    connection = std::make_unique<TQuillmarTcpConnection>("127.0.0.1", TcpPort);
  } else {
    connection = std::make_unique<TQuillmarCopyDataConnection>();
  }
  TQuillmarConnection* link = connection.get();
  link->SetPipelined(Pipelined);
  Logger.UseConnection(std::move(connection));
  return link;
}

// Sends blocks of messages for as long as the benchmark runs and sets the
// counters, naming the receiver's CPU time Counter.
void SendBlocks(benchmark::State& state, TQuillmarLogger& Logger, TQuillmarConnection& Link,
                pid_t Receiver, const char* Counter) {
  const double receiverStart = bench::ProcessCpuSeconds(Receiver);
  const double senderStart = bench::SelfCpuSeconds();
  std::int64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBlock; ++i) Logger.SendNote(GTexts.Next());
    // Every message answered, so the receiver's time is all in.
    if (!Link.Flush() || !Logger.Enabled()) break;
    sent += kBlock;
  }
  if (!Logger.Enabled()) return state.SkipWithError("a send failed and the logger switched off");
  const double n = static_cast<double>(sent);
  const double receiver = (bench::ProcessCpuSeconds(Receiver) - receiverStart) / n * 1e6;
  const double sender = (bench::SelfCpuSeconds() - senderStart) / n * 1e6;
  state.SetItemsProcessed(sent);
  state.counters[Counter] = receiver;
  state.counters["sender_cpu_us"] = sender;
  state.counters["cpu_ratio"] = sender > 0 ? receiver / sender : 0;
}

void BM_IntoRotatingFile(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  const bool pipelined = state.range(1) != 0;
  const std::uint16_t port = state.range(2) != 0 ? GDispatcher->Port() : 0;
  TQuillmarDestination destination;
  TQuillmarLogger logger;
  TQuillmarConnection* link = Prepare(logger, destination, compressed, pipelined, port);
  logger.SendNote(GTexts.Next());  // connects and registers outside the loop
  if (!link->Flush() || !logger.Enabled()) return state.SkipWithError("no dispatcher answers");
  SendBlocks(state, logger, *link, GDispatcher->Process().Pid(), "dispatcher_cpu_us");
}

BENCHMARK(BM_IntoRotatingFile)
    ->ArgNames({"gzip", "pipelined", "tcp"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->MinTime(3)
    ->UseRealTime();

void BM_IntoStub(benchmark::State& state) {
  const bool pipelined = state.range(0) != 0;
  if (GStub == nullptr || GStub->Pid() <= 0) return state.SkipWithError("the stub did not start");
  const std::uint16_t port = state.range(1) != 0 ? GStub->Port() : 0;
  if (state.range(1) != 0 && port == 0) return state.SkipWithError("the stub has no TCP port");
  TQuillmarDestination destination;
  TQuillmarLogger logger;
  // The socket is looked up as the link connects, with the first message.
  const std::string dispatcherSocket = std::getenv("QUILLMAR_DISPATCHER_SOCKET");
  ::setenv("QUILLMAR_DISPATCHER_SOCKET", GStubSocket.c_str(), 1);
  TQuillmarConnection* link = Prepare(logger, destination, false, pipelined, port);
  logger.SendNote(GTexts.Next());
  const bool linked = link->Flush() && logger.Enabled();
  ::setenv("QUILLMAR_DISPATCHER_SOCKET", dispatcherSocket.c_str(), 1);
  if (!linked) return state.SkipWithError("the stub does not answer");
  SendBlocks(state, logger, *link, GStub->Pid(), "stub_cpu_us");
}

BENCHMARK(BM_IntoStub)
    ->ArgNames({"pipelined", "tcp"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MinTime(3)
    ->UseRealTime();

int Soak(long Count, std::string_view Mode) {
  TQuillmarDestination destination;
  TQuillmarLogger logger;
  TQuillmarConnection* link =
      Prepare(logger, destination, Mode.find("gzip") != Mode.npos,
              Mode.find("pipelined") != Mode.npos,
              Mode.find("tcp") != Mode.npos ? GDispatcher->Port() : 0);
  if (const char* pause = std::getenv("QMBENCH_SOAK_PAUSE")) {
    // Connected and registered before the pause: only the messages are counted.
    logger.SendNote(GTexts.Next());
    if (!link->Flush()) return 1;
    ::sleep(static_cast<unsigned>(std::atoi(pause)));
  }
  const pid_t pid = GDispatcher->Process().Pid();
  const long step = std::max(1L, Count / 10);
  std::printf("messages,dispatcher_rss_kib\n0,%ld\n", bench::ResidentKiB(pid));
  for (long i = 1; i <= Count; ++i) {
    logger.SendNote(GTexts.Next());
    if (!logger.Enabled()) {
      std::fprintf(stderr, "DispatcherFile_bench: send %ld failed\n", i);
      return 1;
    }
    if (i % step == 0) std::printf("%ld,%ld\n", i, bench::ResidentKiB(pid));
  }
  return link->Flush() ? 0 : 1;
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  using namespace quillmar;
  const test::ScratchFolder folder;
  GFolder = folder.Path();
  GStubSocket = GFolder + "/stub.sock";
  bench::TStubProcess stub(GStubSocket);  // first: it forks
  GStub = &stub;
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
    const char* mode = std::getenv("QMBENCH_SOAK_MODE");
    status = Soak(std::atol(soak), mode ? mode : "");
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  GDispatcher = nullptr;
  GStub = nullptr;
  return status;
}

#endif  // QUILLMAR_DISPATCHER_BIN
