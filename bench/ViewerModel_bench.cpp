// QMViewer's model: how fast the dispatcher's stream goes into the list,
// what a stored message costs in memory against its packet, and how long a
// text filter over a million messages takes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <quillmar/QuillmarProtocol.h>

#include <string>
#include <vector>

#include "MessageListModel.h"
#include "StreamReader.h"

namespace {

using namespace quillmar;
using namespace quillmar::viewer;

// Messages as a program under test sends them: a few threads and
// categories, texts of varying length, now and then details.
TQuillmarMessage Sample(int I) {
  TQuillmarMessage m;
  static const std::int32_t kTypes[] = {qmmInfo, qmmInfo, qmmNote, qmmWarning, qmmEnterMethod, qmmExitMethod};
  m.SetMsgType(kTypes[I % 6]);
  m.SetMsgText("Order " + std::to_string(I) + " processed for customer " + std::to_string(I * 7 % 1000));
  if (I % 10 == 0) {
    m.SetMsgContent(qmmObject);
    m.SetDetails("Name=Order" + std::to_string(I) + "\r\nTotal=12.50\r\nItems=3\r\n");
  }
  m.SetTimeStamp({36000000 + I, 739000});
  m.SetProcessID(4711);
  m.SetThreadName(I % 3 == 0 ? "main" : "worker " + std::to_string(I % 4));
  m.SetAppName("OrderService");
  m.SetComputerName("build-host");
  m.SetCategory(I % 2 ? "Orders" : "Billing");
  return m;
}

std::string Stream(int Count, std::size_t& PacketBytes) {
  std::string out("\0\0\0\1", 4);
  PacketBytes = 0;
  for (int i = 0; i < Count; ++i) {
    const std::string packet = Sample(i).AsTransportPacket();
    PacketBytes += packet.size();
    const protocol::Header h =
        protocol::MakeHeader(protocol::kKindStreamMessage, static_cast<std::int32_t>(packet.size()));
    out.append(reinterpret_cast<const char*>(h.data()), h.size());
    out += packet;
  }
  return out;
}

// Reads the stream in socket-sized pieces, one model batch per piece, as
// the link does.
void Ingest(std::string_view Bytes, TMessageListModel& Model) {
  TStreamReader reader;
  constexpr std::size_t kRead = 256 * 1024;
  for (std::size_t at = 0; at < Bytes.size(); at += kRead) {
    TStreamReader::TOutput out;
    reader.Feed(Bytes.substr(at, kRead), out);
    Model.Append(out.Messages);
  }
}

void BM_StreamIntoModel(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::size_t packetBytes = 0;
  const std::string bytes = Stream(count, packetBytes);
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<TMessageListModel>(nullptr, nullptr);
    state.ResumeTiming();
    Ingest(bytes, *model);
    benchmark::DoNotOptimize(model->rowCount());
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packetBytes));
}
BENCHMARK(BM_StreamIntoModel)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap the store holds per message, against the packet it came in.
void BM_MemoryPerMessage(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double perMessage = 0, packet = 0;
  for (auto _ : state) {
    std::size_t packetBytes = 0;
    const std::string bytes = Stream(count, packetBytes);
    const std::size_t before = mallinfo2().uordblks;
    auto model = std::make_unique<TMessageListModel>(nullptr, nullptr);
    Ingest(bytes, *model);
    malloc_trim(0);
    const std::size_t after = mallinfo2().uordblks;
    perMessage = static_cast<double>(after - before) / count;
    packet = static_cast<double>(packetBytes) / count;
  }
  state.counters["bytes_per_message"] = perMessage;
  state.counters["packet_bytes"] = packet;
  state.counters["ratio"] = perMessage / packet;
}
BENCHMARK(BM_MemoryPerMessage)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TextFilter(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::size_t packetBytes = 0;
  TMessageListModel model(nullptr, nullptr);
  Ingest(Stream(count, packetBytes), model);
  bool narrow = false;
  for (auto _ : state) {
    TMessageFilter filter;
    filter.Text = narrow ? "CUSTOMER 99" : "order 12";
    narrow = !narrow;
    model.SetFilter(filter);
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TextFilter)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
