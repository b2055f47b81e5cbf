// What the benchmarks share: an allocation counter and a console reporter
// that keeps each benchmark's figures so that a program can print ratios
// between benchmarks of the same run at the end.
//
// Include this header in exactly one source file of a benchmark program: it
// replaces the global operator new and delete of that program.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::bench {

// Allocations made by the calling thread since it started. A plain
// thread-local count: one increment per allocation, no lock, so that the
// counting does not change what it counts.
inline thread_local std::uint64_t tAllocations = 0;

inline std::uint64_t AllocationCount() noexcept { return tAllocations; }

// The figures of one benchmark: the median of the repetitions when the run
// has them, else its single run. Times per iteration in nanoseconds.
struct TFigure {
  double RealNs = 0;
  double CpuNs = 0;
  std::map<std::string, double> Counters;
};

class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  using TSummary = std::function<void(const TSummaryReporter&)>;

  explicit TSummaryReporter(TSummary Summary)
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
        FSummary(std::move(Summary)) {}

  // Null when the benchmark did not run (filtered out, or failed).
  const TFigure* Find(std::string_view Name) const {
    const auto it = FFigures.find(std::string(Name));
    return it == FFigures.end() ? nullptr : &it->second;
  }

  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& run : Runs) Keep(run);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (FSummary) FSummary(*this);
  }

 private:
  void Keep(const Run& run) {
    if (run.error_occurred) return;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool single = run.run_type == Run::RT_Iteration;
    if (!median && !single) return;
    const std::string& name = run.run_name.function_name;
    // A median always wins over the repetitions it summarises.
    if (single && FFromMedian[name]) return;
    FFromMedian[name] = median;
    const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    TFigure& f = FFigures[name];
    f.RealNs = run.GetAdjustedRealTime() * toNs;
    f.CpuNs = run.GetAdjustedCPUTime() * toNs;
    for (const auto& [key, counter] : run.counters) f.Counters[key] = counter.value;
  }

  TSummary FSummary;
  std::map<std::string, TFigure> FFigures;
  std::map<std::string, bool> FFromMedian;
};

// "12.3" or "-" for a missing figure.
inline std::string FormatFigure(const double* Value, const char* Format = "%.2f") {
  if (Value == nullptr) return "-";
  char text[32];
  std::snprintf(text, sizeof text, Format, *Value);
  return text;
}

// The machine's load average over 1, 5 and 15 minutes ("1.20 0.95 0.80"),
// printed beside figures that a shared machine moves; "-" when unknown.
inline std::string LoadAverage() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr) return "-";
  double one = 0, five = 0, fifteen = 0;
  const bool read = std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3;
  std::fclose(file);
  if (!read) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

// Runs the benchmarks named on the command line with a TSummaryReporter.
inline int RunBenchmarks(int argc, char** argv, TSummaryReporter::TSummary Summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TSummaryReporter reporter(std::move(Summary));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace quillmar::bench

// ---- Counting replacements of the global allocation functions ----

namespace quillmar::bench::detail {

inline void* Allocate(std::size_t Size) {
  ++tAllocations;
  if (void* p = std::malloc(Size == 0 ? 1 : Size)) return p;
  throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t Size, std::align_val_t Alignment) {
  ++tAllocations;
  void* p = nullptr;
  const auto align = std::max(static_cast<std::size_t>(Alignment), sizeof(void*));
  if (::posix_memalign(&p, align, Size == 0 ? 1 : Size) == 0) return p;
  throw std::bad_alloc();
}

}  // namespace quillmar::bench::detail

void* operator new(std::size_t n) { return quillmar::bench::detail::Allocate(n); }
void* operator new[](std::size_t n) { return quillmar::bench::detail::Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return quillmar::bench::detail::Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) {
  return quillmar::bench::detail::AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return quillmar::bench::detail::AllocateAligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return quillmar::bench::detail::AllocateAligned(n, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
  return operator new(n, a, t);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
