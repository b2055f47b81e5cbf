// Elapsed-time texts in their four formats, at the frequency of this
// platform's counter and at others, since the stopwatch truncation must
// be exact whatever the counter counts in.
#include <gtest/gtest.h>
#include <quillmar/QuillmarProfiling.h>
#include <quillmar/rtl/FormatSettings.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace quillmar {
namespace {

constexpr std::int64_t kNano = 1'000'000'000;

std::string Elapsed(TQuillmarTimingFormat Format, std::int64_t Counts, std::int64_t Frequency) {
  return detail::FormatElapsedTime(Format, 0, Counts, Frequency, TFormatSettings::UnitedStates());
}

TEST(FormatElapsedTime, Texts) {
  struct Case {
    const char* Name;
    TQuillmarTimingFormat Format;
    std::int64_t Counts;
    std::int64_t Frequency;
    const char* Text;
  };
  const Case kCases[] = {
      {"stopwatch, 1.5 s", tfStopwatch, 1'500'000'000, kNano, "00:00:01.500000"},
      {"stopwatch, zero", tfStopwatch, 0, kNano, "00:00:00.000000"},
      {"stopwatch, 100 hours", tfStopwatch, 360'000 * kNano, kNano, "100:00:00.000000"},
      {"stopwatch, minutes and seconds", tfStopwatch, 3'723'000'004'000, kNano, "01:02:03.000004"},
      {"stopwatch, 59.9999999 s truncates", tfStopwatch, 59'999'999'900, kNano, "00:00:59.999999"},
      {"stopwatch, 1.001 s", tfStopwatch, 1'001'000'000, kNano, "00:00:01.001000"},
      {"stopwatch, 1.001 s at 10 MHz", tfStopwatch, 10'010'000, 10'000'000, "00:00:01.001000"},
      {"stopwatch, milliseconds counter", tfStopwatch, 1'001, 1000, "00:00:01.001000"},
      {"stopwatch, a century does not overflow", tfStopwatch,
       std::numeric_limits<std::int64_t>::max(), kNano, "2562047:47:16.854775"},
      {"stopwatch, negative", tfStopwatch, -1'500'000'000, kNano, "-00:00:01.500000"},
      {"clock cycles", tfClockCycles, 1'234'567, kNano, "1234567 counts"},
      {"clock cycles, negative", tfClockCycles, -5, kNano, "-5 counts"},
      {"milliseconds", tfMilliseconds, 1'234'567'891, kNano, "1,234.57 ms"},
      {"milliseconds, 12.5", tfMilliseconds, 12'500'000, kNano, "12.50 ms"},
      {"microseconds", tfMicroseconds, 1'234'567'891, kNano, "1,234,567.89 \u00B5s"},
      {"microseconds, below one", tfMicroseconds, 250, kNano, "0.25 \u00B5s"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Elapsed(c.Format, c.Counts, c.Frequency), c.Text);
  }
}

// A floating-point quotient truncated shows some whole milliseconds one
// microsecond short (1.001 s as 00:00:01.000999).
TEST(FormatElapsedTime, EveryWholeMillisecondIsExact) {
  for (const std::int64_t frequency : {kNano, std::int64_t{10'000'000}, std::int64_t{3'579'545}}) {
    SCOPED_TRACE(frequency);
    int wrong = 0;
    for (std::int64_t ms = 0; ms < 2000; ++ms) {
      // The counts nearest to ms milliseconds from above, so truncation
      // gives exactly ms.
      const std::int64_t counts = (ms * frequency + 999) / 1000;
      const std::string text = Elapsed(tfStopwatch, counts, frequency);
      char expected[32];
      std::snprintf(expected, sizeof expected, "00:00:%02d.%03d000", static_cast<int>(ms / 1000),
                    static_cast<int>(ms % 1000));
      if (text != expected && ++wrong <= 3) ADD_FAILURE() << text << " for " << ms << " ms";
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(FormatElapsedTime, TheCounterIsThePlatformsSteadyClockInNanoseconds) {
  EXPECT_TRUE(HighResolutionCounter());
  EXPECT_EQ(CounterFrequency(), kNano);
  const std::int64_t first = ReadCounter();
  const std::int64_t second = ReadCounter();
  EXPECT_LE(first, second);
}

}  // namespace
}  // namespace quillmar
