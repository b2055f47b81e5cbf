// Several threads tracing at once through shared pools and the one logger
// stack: through one shared logger, through loggers of their own, and
// while other loggers that the pooled profilers served are destroyed.
// Meant for the ThreadSanitizer build as much as for the default one.
#include <gtest/gtest.h>
#include <quillmar/QuillmarProfiling.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "support/ProfilingFixture.h"

namespace quillmar {
namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 200;

class ProfilingThreads : public test::ProfilingFixture {};

std::size_t CountOf(const std::vector<test::TTypedText>& Sent, std::int32_t Type) {
  std::size_t n = 0;
  for (const auto& m : Sent) n += m.first == Type ? 1 : 0;
  return n;
}

TEST_F(ProfilingThreads, ThreadsTraceThroughOneLogger) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        auto outer = Logger().TraceMethod("Outer", tmoTiming);
        auto timer = Logger().Timer("Step", tfStopwatch);
        auto inner = Logger().TraceMethodCollapse("Inner");
      }
    });
  }
  for (auto& t : threads) t.join();
  const auto sent = Sent();
  const auto n = static_cast<std::size_t>(kThreads * kRounds);
  EXPECT_EQ(CountOf(sent, qmmEnterMethod), 2 * n);
  EXPECT_EQ(CountOf(sent, qmmExitMethod), n);
  EXPECT_EQ(CountOf(sent, qmmExitMethodCollapse), n);
  EXPECT_EQ(CountOf(sent, qmmTiming), 2 * n);
  EXPECT_TRUE(Reports().empty());
}

// Silent traces (a disabled logger) and full ones interleave on the one
// stack; each release must take off its own entry only.
TEST_F(ProfilingThreads, SilentAndFullTracesShareTheStack) {
  test::TWiredLogger quiet;
  quiet.Logger.SetEnabled(false);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        auto outer = quiet.Logger.TraceMethod("Quiet", tmoTiming);
        auto full = Logger().TraceMethod("Full");
        auto inner = quiet.Logger.TraceMethodCollapse("Quiet");
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_TRUE(quiet.Sent().empty());
  EXPECT_EQ(CountOf(Sent(), qmmExitMethod), static_cast<std::size_t>(kThreads * kRounds));
}

// Loggers of their own, made and destroyed every round, while the pooled
// profilers that served them are claimed by other threads: the destroyed
// loggers tell those profilers (and the stack) concurrently with claims.
TEST_F(ProfilingThreads, ThreadsTraceThroughLoggersThatComeAndGo) {
  std::atomic<std::size_t> sent{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds / 4; ++i) {
        test::TWiredLogger own;
        {
          auto trace = own.Logger.TraceMethod("Own");
          auto shared = Logger().TraceMethod("Shared");
        }
        sent += own.Sent().size();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(sent.load(), static_cast<std::size_t>(kThreads * (kRounds / 4) * 2));
  EXPECT_TRUE(Reports().empty()) << "a logger whose tracers ended is no collapse";
}

}  // namespace
}  // namespace quillmar
