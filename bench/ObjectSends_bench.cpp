// An object with 20 published properties (one nested font, one set) sent
// whole, against a plain Send(msg, int) of the same run, through a
// connection that builds the packet and does no I/O.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Graphics.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "NullConnection.h"

namespace quillmar {
namespace {

// The enum and set types behind the Side and Sides properties, whose initial values are bsRight
// and {bsLeft, bsTop}.
QUILLMAR_ENUM(TBenchSide, bsLeft, bsTop, bsRight, bsBottom)
QUILLMAR_SET(TBenchSides, TBenchSide)

class TBenchObject : public TPersistent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TBenchObject)
  std::int32_t Left = 10, Top = 20, Width = 300, Height = 200, TabOrder = 3, HelpContext = 0;
  std::string Caption = "OK";
  std::string Hint = "Sends the order";
  std::string Description = "A description longer than any short-string buffer holds";
  bool Visible = true;
  bool Enabled = false;
  TBenchSide Side = bsRight;
  TColor Color = TColor(0x000000FF);
  TCursor Cursor = TCursor(-21);
  double Ratio = 0.625;
  std::int64_t Total = 9000000000;
  TDateTime Created = TDateTime(45000.5);
  Variant Value = Variant(42);
  TBenchSides Sides{bsLeft, bsTop};
  // The object keeps ownership of the font; callers get a raw pointer that is valid only while the
  // object lives.
  TFont* Font() const { return FFont.get(); }

 private:
  std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};

}  // namespace

// Registers 20 properties with TPersistent as the parent; each names its getter and setter, and
// Font's setter is nullptr, so it can be read and not written.
QUILLMAR_PUBLISHED(TBenchObject, TPersistent,
  QUILLMAR_PROPERTY(Left, &TBenchObject::Left, &TBenchObject::Left)
  QUILLMAR_PROPERTY(Top, &TBenchObject::Top, &TBenchObject::Top)
  QUILLMAR_PROPERTY(Width, &TBenchObject::Width, &TBenchObject::Width)
  QUILLMAR_PROPERTY(Height, &TBenchObject::Height, &TBenchObject::Height)
  QUILLMAR_PROPERTY(TabOrder, &TBenchObject::TabOrder, &TBenchObject::TabOrder)
  QUILLMAR_PROPERTY(HelpContext, &TBenchObject::HelpContext, &TBenchObject::HelpContext)
  QUILLMAR_PROPERTY(Caption, &TBenchObject::Caption, &TBenchObject::Caption)
  QUILLMAR_PROPERTY(Hint, &TBenchObject::Hint, &TBenchObject::Hint)
  QUILLMAR_PROPERTY(Description, &TBenchObject::Description, &TBenchObject::Description)
  QUILLMAR_PROPERTY(Visible, &TBenchObject::Visible, &TBenchObject::Visible)
  QUILLMAR_PROPERTY(Enabled, &TBenchObject::Enabled, &TBenchObject::Enabled)
  QUILLMAR_PROPERTY(Side, &TBenchObject::Side, &TBenchObject::Side)
  QUILLMAR_PROPERTY(Color, &TBenchObject::Color, &TBenchObject::Color)
  QUILLMAR_PROPERTY(Cursor, &TBenchObject::Cursor, &TBenchObject::Cursor)
  QUILLMAR_PROPERTY(Ratio, &TBenchObject::Ratio, &TBenchObject::Ratio)
  QUILLMAR_PROPERTY(Total, &TBenchObject::Total, &TBenchObject::Total)
  QUILLMAR_PROPERTY(Created, &TBenchObject::Created, &TBenchObject::Created)
  QUILLMAR_PROPERTY(Value, &TBenchObject::Value, &TBenchObject::Value)
  QUILLMAR_PROPERTY(Sides, &TBenchObject::Sides, &TBenchObject::Sides)
  QUILLMAR_PROPERTY(Font, &TBenchObject::Font, nullptr))

namespace {

// The same allocation counter as in the message benches, but with no byte throughput, since an
// object send has no fixed input size.
void CountAllocations(benchmark::State& state, std::uint64_t Before) {
  state.counters["allocs/call"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - Before), benchmark::Counter::kAvgIterations);
}

// Each logger sends through a null connection, so every send still builds its packet text and does
// no I/O.
std::unique_ptr<TQuillmarLogger> MakeLogger() {
  auto logger = std::make_unique<TQuillmarLogger>();
  logger->UseConnection(std::make_unique<bench::TNullConnection>());
  return logger;
}

void BM_SendInteger(benchmark::State& state) {
  auto logger = MakeLogger();
  // A warm-up send before the baseline count, so growth that only the first send causes stays out
  // of allocs/call.
  logger->Send("Count", 42);
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) logger->Send("Count", 42);
  CountAllocations(state, before);
}
BENCHMARK(BM_SendInteger);

void BM_SendObject(benchmark::State& state) {
  auto logger = MakeLogger();
  TBenchObject obj;
  // The same warm-up for the object, which also keeps one-time work on the first object send out
  // of the count.
  logger->Send("Order", &obj);
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) logger->Send("Order", &obj);
  CountAllocations(state, before);
}
BENCHMARK(BM_SendObject);

void PrintSummary(const bench::TSummaryReporter& r) {
  const bench::TFigure* plain = r.Find("BM_SendInteger");
  const bench::TFigure* object = r.Find("BM_SendObject");
  // If either bench was filtered out of the run, no summary is printed; Counters.at is safe here
  // because both benches always set allocs/call.
  if (plain == nullptr || object == nullptr) return;
  // The ratio is object CPU ns over integer CPU ns; for example, 4000 ns against 200 ns prints
  // 20.0x.
  std::printf("\nSend(msg, obj) with 20 published properties (one nested font, one set): %.0f ns CPU, %.3g allocs/call\n"
              "Send(msg, int): %.0f ns CPU, %.3g allocs/call; ratio %.1fx\n",
              object->CpuNs, object->Counters.at("allocs/call"), plain->CpuNs,
              plain->Counters.at("allocs/call"), object->CpuNs / plain->CpuNs);
}

}  // namespace
}  // namespace quillmar

// As in the message benches, PrintSummary is handed to RunBenchmarks, which supplies the reporter
// it reads.
int main(int argc, char** argv) {
  return quillmar::bench::RunBenchmarks(argc, argv, quillmar::PrintSummary);
}
