// A send of each family on a disabled logger, on a disabled manager, on a
// logger a failed delivery switched off (waiting for its retry), and enabled
// into a connection that builds the packet but does no I/O. The summary at
// the end gives each family's disabled cost, its enabled cost, the ratio,
// and the allocations per call (a disabled send must make none).
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/DateTime.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "NullConnection.h"

namespace quillmar {
namespace {

// An enum and a set of it, declared through the library's macros, for the SendEnum and SendSet
// families to pass.
QUILLMAR_ENUM(TBenchStyle, bsNone, bsSingle, bsSizeable)
QUILLMAR_SET(TBenchStyles, TBenchStyle)

using bench::TNullConnection;

// Values the calls pass, made once, as an application would hold them.
struct TArgs {
  TStringList Lines{"one", "two", "three"};
  std::vector<std::int32_t> Ints{1, 2, 3, 4, 5, 6, 7, 8};
  TDateTime When = TDateTime(EncodeDate(2024, 9, 5).Value + 0.5);
  TShiftState Shift{ssShift, ssCtrl};
  TBenchStyles Styles{bsNone, bsSizeable};
  std::string Bytes = "Hello, World! 16";
  Variant Value = 42;
};

// Formats a custom payload as one "Value" pair read back as a 32-bit int; AddFamilies registers it
// under qmmUser + 900, the same kind the SendCustomData family sends, so that send has a formatter
// to match.
class TBenchFormatter : public TQuillmarFormatter {
 public:
  QUILLMAR_FORMATTER_CLASS(TBenchFormatter)
  void FormatData(const TQuillmarFormatterData& Data) override {
    AddNameValuePair("Value", Data.As<std::int32_t>());
  }
};

// The four states every family is measured in; kModes fixes the order in which AddFamily registers
// them.
enum class TMode { LoggerOff, ManagerOff, Failed, Enabled };
constexpr TMode kModes[] = {TMode::LoggerOff, TMode::ManagerOff, TMode::Failed, TMode::Enabled};

// The default branch is reached only by TMode::Enabled.
const char* ModeName(TMode Mode) {
  switch (Mode) {
    case TMode::LoggerOff:
      return "logger_off";
    case TMode::ManagerOff:
      return "manager_off";
    case TMode::Failed:
      return "failed";
    default:
      return "enabled";
  }
}

// The key shared by registration and the summary, e.g. "SendNote" and TMode::Failed give
// "SendNote/failed"; the summary finds each figure by rebuilding this exact name.
std::string BenchName(const std::string& Family, TMode Mode) {
  return Family + "/" + ModeName(Mode);
}

template <class F>
void Measure(benchmark::State& state, TMode Mode, const F& Send) {
  const TArgs args;
  TQuillmarLogger logger;
  logger.SetCategory("Bench");
  auto connection = std::make_unique<TNullConnection>();
  TNullConnection& null = *connection;
  logger.UseConnection(std::move(connection));
  // Done before any switch is changed, so the logger is linked and registered and the loop times
  // only the steady-state call.
  Send(logger, args);  // the registration, outside the loop
  logger.SetEnabled(Mode != TMode::LoggerOff);
  // QuillmarManager is shared by every benchmark of the run, so its retry interval is saved here
  // and restored after the loop.
  const auto interval = QuillmarManager->FailureRetryInterval();
  // The send after Refuse is meant to fail and leave the logger switched off; the check at the end
  // expects its switch to be off in this mode.
  if (Mode == TMode::Failed) {  // no retry falls due within the run
    QuillmarManager->SetFailureRetryInterval(std::chrono::hours(1));
    null.Refuse();
    Send(logger, args);
  }
  // The manager's switch is global too, which is why it is turned back on after the loop, before
  // the check can skip; left off, every later benchmark would run on a disabled manager.
  QuillmarManager->SetEnabled(Mode != TMode::ManagerOff);
  // Reached through a pointer the compiler cannot see through, as code
  // elsewhere reaches a logger: virtual sends stay virtual.
  // (A plain "+r": benchmark::DoNotOptimize's "+m,r" on a pointer lost the
  // pointer's value under g++ 12 here.)
  TQuillmarLogger* target = &logger;
  // The empty asm claims to read and change target in a register, so the compiler cannot prove it
  // still points at logger.
  asm volatile("" : "+r"(target));
  // The count is per thread, so this before/after difference covers only the sends made by this
  // benchmark thread in the loop.
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    Send(*target, args);
    benchmark::ClobberMemory();
  }
  const std::uint64_t allocations = bench::AllocationCount() - before;
  QuillmarManager->SetEnabled(true);
  QuillmarManager->SetFailureRetryInterval(interval);
  // kAvgIterations divides by the iteration count, e.g. 1000 allocations over 500 iterations gives
  // 2 per call.
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  // Only the manager's switch is off in ManagerOff, so the logger's own switch stays on; LoggerOff
  // and Failed expect it off.
  const bool on = Mode == TMode::Enabled || Mode == TMode::ManagerOff;
  if (logger.Enabled() != on) state.SkipWithError("the logger's switch is wrong");
}

// A function-local static, filled by AddFamily before RunBenchmarks, so the summary prints
// families in registration order.
std::vector<std::string>& Families() {
  static std::vector<std::string> names;
  return names;
}

template <class F>
void AddFamily(const std::string& Family, F Send) {
  Families().push_back(Family);
  for (const TMode mode : kModes) {
    // The lambda holds mode and Send by value because the registered benchmark runs long after
    // AddFamily returns.
    benchmark::RegisterBenchmark(BenchName(Family, mode).c_str(),
                                 [mode, Send](benchmark::State& s) { Measure(s, mode, Send); });
  }
}

void AddFamilies() {
  using L = TQuillmarLogger;
  AddFamily("Send(msg,int)", [](L& l, const TArgs&) { l.Send("Count", 42); });
  AddFamily("Send(fmt,args)", [](L& l, const TArgs&) { l.Send("%d items of %s", {3, "Bench"}); });
  AddFamily("SendF(fmt,args)", [](L& l, const TArgs&) { l.SendF("{} items of {}", 3, "Bench"); });
  AddFamily("SendNote", [](L& l, const TArgs&) { l.SendNote("Hello world"); });
  AddFamily("SendNoteF", [](L& l, const TArgs& a) { l.SendNoteF("{} of {}", a.Ints.size(), 9.5); });
  AddFamily("Send(msg,size_t)", [](L& l, const TArgs& a) { l.Send("Size", a.Ints.size()); });
  AddFamily("Send(msg,ld,prec)", [](L& l, const TArgs&) { l.Send("Pi", 3.14159L, 2); });
  AddFamily("SendDateTime", [](L& l, const TArgs& a) { l.SendDateTime("When", a.When); });
  AddFamily("Send(msg,TStrings)", [](L& l, const TArgs& a) { l.Send("Lines", a.Lines); });
  AddFamily("SendIf", [](L& l, const TArgs&) { l.SendIf(true, "Ready"); });
  AddFamily("AddCheckPoint", [](L& l, const TArgs&) { l.AddCheckPoint(); });
  AddFamily("Write(line,int)", [](L& l, const TArgs&) { l.Write("Counter", 42); });
  AddFamily("SendKey", [](L& l, const TArgs& a) { l.SendKey("Key", 13, a.Shift); });
  AddFamily("EnterMethod", [](L& l, const TArgs&) { l.EnterMethod("Parse"); });
  AddFamily("SendColor", [](L& l, const TArgs&) { l.SendColor("Fill", clRed); });
  AddFamily("SendDynArray", [](L& l, const TArgs& a) { l.SendDynArray("Ints", a.Ints); });
  AddFamily("SendEnum", [](L& l, const TArgs&) { l.SendEnum("Style", bsSizeable); });
  AddFamily("SendSet", [](L& l, const TArgs& a) { l.SendSet("Styles", a.Styles); });
  AddFamily("SendMemoryAsHex", [](L& l, const TArgs& a) {
    l.SendMemoryAsHex("Bytes", a.Bytes.data(), static_cast<std::int32_t>(a.Bytes.size()));
  });
  AddFamily("SendVariant", [](L& l, const TArgs& a) { l.SendVariant("Value", a.Value); });
  // Registered here, before RunBenchmarks, so every SendCustomData run finds this formatter for
  // kind qmmUser + 900.
  QuillmarManager->RegisterCustomFormatter<TBenchFormatter>(qmmUser + 900);
  AddFamily("SendCustomData", [](L& l, const TArgs&) {
    l.SendCustomData(qmmUser + 900, "Value", std::int32_t{42});
  });
  AddFamily("SendMsgDetails", [](L& l, const TArgs& a) {
    l.SendMsgDetails(qmmStrings, "Lines", a.Lines, "TStrings");
  });
}

// What the loop itself costs, to read the figures against.
void BM_EmptyLoop(benchmark::State& state) {
  // The same barrier as in Measure's loop, so the difference between the two figures is the send
  // alone.
  for (auto _ : state) benchmark::ClobberMemory();
}
BENCHMARK(BM_EmptyLoop);

// Points into the reporter's stored figure; null when the benchmark did not run, which
// FormatFigure prints as "-".
const double* Cpu(const bench::TSummaryReporter& r, const std::string& Name) {
  const bench::TFigure* f = r.Find(Name);
  return f != nullptr ? &f->CpuNs : nullptr;
}

// Null also when the benchmark ran without setting the counter, as BM_EmptyLoop does.
const double* Allocs(const bench::TSummaryReporter& r, const std::string& Name) {
  const bench::TFigure* f = r.Find(Name);
  if (f == nullptr) return nullptr;
  const auto it = f->Counters.find("allocs/call");
  return it != f->Counters.end() ? &it->second : nullptr;
}

void PrintSummary(const bench::TSummaryReporter& r) {
  constexpr double kTargetNs = 2.0;
  std::printf(
      "\nCPU ns per call (median of the repetitions when repeated); target: disabled < %.0f ns,"
      " 0 allocations\n(failed: waiting for the retry, one clock read per call, no target)\n",
      kTargetNs);
  std::printf("%-20s %10s %11s %10s %10s %12s %10s %10s  %s\n", "family", "logger off",
              "manager off", "failed", "enabled", "enabled/off", "allocs off", "allocs on", "");
  if (const double* loop = Cpu(r, "BM_EmptyLoop"))
    std::printf("%-20s %10.2f\n", "(empty loop)", *loop);
  for (const std::string& family : Families()) {
    const double* off = Cpu(r, BenchName(family, TMode::LoggerOff));
    const double* moff = Cpu(r, BenchName(family, TMode::ManagerOff));
    const double* failed = Cpu(r, BenchName(family, TMode::Failed));
    const double* on = Cpu(r, BenchName(family, TMode::Enabled));
    const double* aoff = Allocs(r, BenchName(family, TMode::LoggerOff));
    const double* amoff = Allocs(r, BenchName(family, TMode::ManagerOff));
    const double* afailed = Allocs(r, BenchName(family, TMode::Failed));
    const double* aon = Allocs(r, BenchName(family, TMode::Enabled));
    double ratio = 0, allocsOff = 0;
    // Without an off figure above zero, the ratio column shows "-" rather than dividing by zero;
    // e.g. off 1.5 ns and on 120 ns print "80x".
    const bool haveRatio = off != nullptr && on != nullptr && *off > 0;
    if (haveRatio) ratio = *on / *off;
    // The worst of the three disabled modes decides, e.g. 0, 0 and 0.002 give 0.002 and the row is
    // marked ALLOCATES.
    for (const double* a : {aoff, amoff, afailed})
      if (a != nullptr) allocsOff = std::max(allocsOff, *a);
    std::string verdict;
    // Only the two switched-off modes are held to the target; the failed mode is shown but never
    // judged on time.
    if ((off && *off >= kTargetNs) || (moff && *moff >= kTargetNs)) verdict += " over target";
    if (allocsOff != 0) verdict += " ALLOCATES";
    // The disabled-allocations column shows "-" only when none of the three disabled modes has a
    // figure.
    std::printf("%-20s %10s %11s %10s %10s %12s %10s %10s %s\n", family.c_str(),
                bench::FormatFigure(off).c_str(), bench::FormatFigure(moff).c_str(),
                bench::FormatFigure(failed).c_str(), bench::FormatFigure(on).c_str(),
                bench::FormatFigure(haveRatio ? &ratio : nullptr, "%.0fx").c_str(),
                bench::FormatFigure(aoff || amoff || afailed ? &allocsOff : nullptr, "%.3g")
                    .c_str(),
                bench::FormatFigure(aon, "%.3g").c_str(), verdict.c_str());
  }
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  // Nothing here may find or start a real dispatcher.
  ::setenv("QUILLMAR_DISPATCHER_SOCKET", "/nonexistent/quillmar-bench.sock", 1);
  ::setenv("QUILLMAR_SYSCONFDIR", "/nonexistent/quillmar-bench", 1);
  // Families must be registered before RunBenchmarks, which parses the filter and runs whatever is
  // registered by then.
  quillmar::AddFamilies();
  return quillmar::bench::RunBenchmarks(argc, argv, quillmar::PrintSummary);
}
