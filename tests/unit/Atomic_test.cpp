/*
 * Checks TAtomic on an enum and on a 64-bit counter: compare-exchange, exchange, load, and
 * fetch_add from several threads at once.
 */
#include <quillmar/rtl/Atomic.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace quillmar {
namespace {

enum TSwitch : std::uint8_t { swOff, swOn, swFailed };

TEST(Atomic, CompareExchangeReportsTheValueItFound) {
  TAtomic<TSwitch> state{swOn};
  TSwitch expected = swOff;
  // This fails because the stored value is swOn. On failure, expected is overwritten with swOn,
  // which lets the retry below succeed.
  EXPECT_FALSE(state.compare_exchange_strong(expected, swFailed, moAcqRel));
  EXPECT_EQ(expected, swOn);
  EXPECT_TRUE(state.compare_exchange_strong(expected, swFailed, moAcqRel));
  EXPECT_EQ(state.load(moAcquire), swFailed);
  EXPECT_EQ(state.exchange(swOff, moRelaxed), swFailed);
  EXPECT_EQ(state.load(), swOff);
}

TEST(Atomic, FetchAddFromSeveralThreadsLosesNoIncrement) {
  constexpr int kThreads = 4;
  constexpr std::int64_t kAdds = 20'000;
  TAtomic<std::int64_t> counter{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (std::int64_t i = 0; i < kAdds; ++i) counter.fetch_add(1, moRelaxed);
    });
  for (auto& thread : threads) thread.join();
  // 4 threads × 20,000 relaxed adds must total exactly 80,000.
  EXPECT_EQ(counter.load(), kThreads * kAdds);
  // fetch_add returns the value before the add, 80,000.
  EXPECT_EQ(counter.fetch_add(5), kThreads * kAdds);
}

}  // namespace
}  // namespace quillmar
