// The message record's text forms: writing a typical message as text and as
// a transport packet (fresh string, and appended into a reused buffer as a
// transport does), and reading a packet back as the dispatcher does.
#include <quillmar/QuillmarMessage.h>

#include <string>

#include "BenchSupport.h"

namespace quillmar {
namespace {

// A message as a logger sends it: identity, stamp, category, two detail lines.
TQuillmarMessage TypicalMessage() {
  TQuillmarMessage msg;
  msg.SetMsgType(qmmInfo);
  msg.SetMsgContent(qmmText);
  msg.SetDispatchID("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
  msg.SetMsgText("Order 10248 shipped to Reims");
  msg.SetDetails("Customer = Vins et alcools Chevalier\r\nItems = 3\r\n");
  msg.SetTimeStamp(TTimeStamp{52215123, 739134});
  msg.SetProcessID(48213);
  msg.SetThreadName("Main");
  msg.SetAppName("OrderService");
  msg.SetComputerName("buildhost");
  msg.SetCategory("Orders");
  msg.SetCategoryColor(TColor(0x00FFFFFF));
  msg.SetCategoryFontColor(TColor(0x00000000));
  return msg;
}

// Sets allocs/call to the allocations counted since Before, spread over the iterations (for
// example 3000 allocations over 1000 iterations shows 3), and sets throughput to Bytes per
// iteration times the iteration count.
void CountAllocations(benchmark::State& state, std::uint64_t Before, std::size_t Bytes) {
  state.counters["allocs/call"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - Before), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Bytes));
}

void BM_AsString(benchmark::State& state) {
  const TQuillmarMessage msg = TypicalMessage();
  // The size is taken before the baseline count, so this call's allocations stay out of the
  // figure.
  const std::size_t size = msg.AsString().size();
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    std::string text = msg.AsString();
    benchmark::DoNotOptimize(text.data());
  }
  CountAllocations(state, before, size);
}
BENCHMARK(BM_AsString);

void BM_AppendAsString_ReusedBuffer(benchmark::State& state) {
  const TQuillmarMessage msg = TypicalMessage();
  std::string out;
  // The fresh string and the reused buffer are compared on the same text, so the gap between them
  // is the cost of allocating.
  msg.AppendAsString(out);  // the buffer grows once, as in a transport
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    out.clear();
    msg.AppendAsString(out);
    benchmark::DoNotOptimize(out.data());
  }
  CountAllocations(state, before, out.size());
}
BENCHMARK(BM_AppendAsString_ReusedBuffer);

void BM_AppendTransportPacket_ReusedBuffer(benchmark::State& state) {
  const TQuillmarMessage msg = TypicalMessage();
  std::string out;
  msg.AppendTransportPacket(out);
  // The baseline is read after the first append, so the buffer's one growth is not counted as a
  // per-call allocation.
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    out.clear();
    msg.AppendTransportPacket(out);
    benchmark::DoNotOptimize(out.data());
  }
  CountAllocations(state, before, out.size());
}
BENCHMARK(BM_AppendTransportPacket_ReusedBuffer);

// What the dispatcher does with each frame: one record read over and over.
void BM_SetAsTransportPacket(benchmark::State& state) {
  const std::string packet = TypicalMessage().AsTransportPacket();
  TQuillmarMessage msg;
  // A first read before the count, so that costs paid only once by a fresh record fall outside
  // allocs/call.
  msg.SetAsTransportPacket(packet);
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    msg.SetAsTransportPacket(packet);
    benchmark::DoNotOptimize(&msg);
  }
  CountAllocations(state, before, packet.size());
  // After timing, the record must compare equal to a freshly built message; otherwise the run is
  // marked an error, so a reader that is fast but wrong is not reported as a result.
  if (!(msg == TypicalMessage()))
    state.SkipWithError("the packet did not read back to the message");
}
BENCHMARK(BM_SetAsTransportPacket);

// Prints CPU ns and allocs/call for the four benches in a fixed order; a bench the reporter lacks
// gives a null figure, and a missing counter gives a null value, both handed to FormatFigure.
void PrintSummary(const bench::TSummaryReporter& r) {
  const std::string packet = TypicalMessage().AsTransportPacket();
  std::printf(
      "\nA typical message: %zu bytes as a packet. CPU ns per call (median when repeated):\n",
      packet.size());
  for (const char* name : {"BM_AsString", "BM_AppendAsString_ReusedBuffer",
                           "BM_AppendTransportPacket_ReusedBuffer", "BM_SetAsTransportPacket"}) {
    const bench::TFigure* f = r.Find(name);
    const double* allocs = nullptr;
    if (f != nullptr) {
      const auto it = f->Counters.find("allocs/call");
      if (it != f->Counters.end()) allocs = &it->second;
    }
    std::printf("  %-40s %10s ns %8s allocs/call\n", name,
                bench::FormatFigure(f ? &f->CpuNs : nullptr, "%.0f").c_str(),
                bench::FormatFigure(allocs, "%.3g").c_str());
  }
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  // RunBenchmarks is given PrintSummary, which reads its figures from the reporter.
  return quillmar::bench::RunBenchmarks(argc, argv, quillmar::PrintSummary);
}
