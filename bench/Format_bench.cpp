// Cost of the runtime layer's text building against snprintf, same binary.
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

using namespace quillmar;

// Built once on first call and shared by every benchmark below, so the settings cost nothing
// inside the timed loops.
const TFormatSettings& Us() {
  static const TFormatSettings s = TFormatSettings::UnitedStates();
  return s;
}

void BM_FormatAppend_CaptionInteger(benchmark::State& state) {
  std::string out;
  // The arguments are made once outside the loop, so each pass times only the formatting into out.
  const TVarRec args[] = {"Count", 123456};
  for (auto _ : state) {
    // Clearing rather than recreating out lets later passes reuse its buffer, so the loop measures
    // formatting more than allocation.
    out.clear();
    FormatAppend(out, "%s = %d", args, Us());
    // Marks the result as used so the compiler cannot drop the call being timed.
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FormatAppend_CaptionInteger);

void BM_Snprintf_CaptionInteger(benchmark::State& state) {
  char buf[64];
  for (auto _ : state) {
    // The same format and values as the FormatAppend case above, into a fixed stack buffer.
    std::snprintf(buf, sizeof buf, "%s = %d", "Count", 123456);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_Snprintf_CaptionInteger);

void BM_FormatAppend_NumberN(benchmark::State& state) {
  std::string out;
  // As in printf, the 2 fills the .* precision and the long double after it is the value.
  const TVarRec args[] = {"Total", 2, 1234567.891L};
  for (auto _ : state) {
    out.clear();
    FormatAppend(out, "%s = %.*n", args, Us());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FormatAppend_NumberN);

// The usual case: the value was a double.
void BM_FormatAppend_NumberN_FromDouble(benchmark::State& state) {
  std::string out;
  // Identical to the case above except for a double literal, so the two differ only in the
  // argument's type.
  const TVarRec args[] = {"Total", 2, 1234567.891};
  for (auto _ : state) {
    out.clear();
    FormatAppend(out, "%s = %.*n", args, Us());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FormatAppend_NumberN_FromDouble);

void BM_Snprintf_LongDouble(benchmark::State& state) {
  char buf[64];
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%s = %.2Lf", "Total", 1234567.891L);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_Snprintf_LongDouble);

void BM_FormatAppend_Money(benchmark::State& state) {
  std::string out;
  const TVarRec args[] = {"Price", Currency(12345678)};
  for (auto _ : state) {
    out.clear();
    FormatAppend(out, "%s = %m", args, Us());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FormatAppend_Money);

void BM_FormatDateTimeAppend(benchmark::State& state) {
  std::string out;
  // The same moment as BM_Strftime's, with 45 more for the zzz field that strftime has no
  // counterpart for.
  const TDateTime when(EncodeDate(2024, 9, 5).Value + EncodeTime(14, 7, 3, 45).Value);
  for (auto _ : state) {
    out.clear();
    FormatDateTimeAppend(out, "yyyy-mm-dd hh:nn:ss.zzz", when, Us());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FormatDateTimeAppend);

void BM_Strftime(benchmark::State& state) {
  char buf[64];
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from zero: 124 and 8 give 2024-09-05.
  tm.tm_year = 124;
  tm.tm_mon = 8;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 3;
  for (auto _ : state) {
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_Strftime);

}  // namespace
// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
