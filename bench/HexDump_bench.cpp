// A 64 KiB hex dump against the plain integer send, through the whole
// pipeline up to the packet text (a connection without I/O), and the dump
// lines alone into a reused buffer.
#include <quillmar/QuillmarLogger.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NullConnection.h"
#include "logger/HexDump.h"

namespace quillmar {
namespace {

std::vector<std::uint8_t> Block() {
  std::vector<std::uint8_t> bytes(64 * 1024);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  return bytes;
}

void BM_SendInteger(benchmark::State& state) {
  TQuillmarLogger logger;
  logger.UseConnection(std::make_unique<bench::TNullConnection>());
  for (auto _ : state) logger.Send("Count", 42);
}
BENCHMARK(BM_SendInteger);

void BM_SendMemoryAsHex64K(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = Block();
  TQuillmarLogger logger;
  logger.UseConnection(std::make_unique<bench::TNullConnection>());
  for (auto _ : state)
    logger.SendMemoryAsHex("Block", bytes.data(), static_cast<std::int32_t>(bytes.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SendMemoryAsHex64K);

void BM_HexLines64K(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = Block();
  std::string out;
  for (auto _ : state) {
    out.clear();
    detail::AppendHexLines(out, 0, bytes);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_HexLines64K);

}  // namespace
}  // namespace quillmar

BENCHMARK_MAIN();
