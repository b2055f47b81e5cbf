// The logger core: the disabled check against the whole pipeline in user
// space (a connection that accepts every record without a socket).
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace quillmar {
namespace {

class TAcceptingConnection : public TQuillmarConnection {
 protected:
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override {
    benchmark::DoNotOptimize(Msg.MsgText().data());
    return 1;
  }
};

class TBenchLogger : public TQuillmarLogger {
 public:
  // The shape every send family has: the check first, then the core.
  void Note(std::string_view Msg) {
    if (!SendAllowed()) return;
    SendTextMsg(qmmNote, Msg, {});
  }
};

void BM_DisabledLogger(benchmark::State& state) {
  TBenchLogger logger;
  logger.SetEnabled(false);
  for (auto _ : state) {
    logger.Note("Hello world");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisabledLogger);

void BM_DisabledManager(benchmark::State& state) {
  TBenchLogger logger;
  QuillmarManager->SetEnabled(false);
  for (auto _ : state) {
    logger.Note("Hello world");
    benchmark::ClobberMemory();
  }
  QuillmarManager->SetEnabled(true);
}
BENCHMARK(BM_DisabledManager);

void BM_DisabledSendMsgDetails(benchmark::State& state) {
  TBenchLogger logger;
  logger.SetEnabled(false);
  const std::vector<std::string> details{"one", "two"};
  for (auto _ : state) {
    logger.SendMsgDetails(qmmStrings, "list", details, "TStrings");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisabledSendMsgDetails);

// Everything but the socket: stamp, thread name, record, registration check.
void BM_EnabledPipelineWithoutSocket(benchmark::State& state) {
  TBenchLogger logger;
  logger.SetCategory("Bench");
  logger.UseConnection(std::make_unique<TAcceptingConnection>());
  for (auto _ : state) logger.Note("Hello world");
}
BENCHMARK(BM_EnabledPipelineWithoutSocket);

}  // namespace
}  // namespace quillmar

BENCHMARK_MAIN();
