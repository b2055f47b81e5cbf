// Elapsed-time texts. The stopwatch form works in integers on the counter,
// so that a whole number of milliseconds never shows as one microsecond
// less, as a floating-point quotient truncated would.
#include <quillmar/QuillmarProfiling.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>

#include <charconv>
#include <cstdint>
#include <string>

namespace quillmar {
namespace {

constexpr std::uint64_t kMicrosPerSecond = 1'000'000;

void AppendPadded(std::string& Out, std::uint64_t Value, std::size_t Width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < Width) Out.append(Width - length, '0');
  Out.append(digits, length);
}

std::string Stopwatch(std::int64_t Elapsed, std::int64_t Frequency) {
  std::string text;
  // The magnitude as unsigned, so that the smallest 64-bit value survives.
  std::uint64_t magnitude = static_cast<std::uint64_t>(Elapsed);
  if (Elapsed < 0) {
    text += '-';
    magnitude = 0 - magnitude;
  }
  // Split at the whole seconds, so that no product overflows for any
  // frequency up to 1.8e13 counts per second.
  const auto frequency = static_cast<std::uint64_t>(Frequency);
  const std::uint64_t us = magnitude / frequency * kMicrosPerSecond +
                           magnitude % frequency * kMicrosPerSecond / frequency;
  AppendPadded(text, us / 3'600'000'000u, 2);
  text += ':';
  AppendPadded(text, us / 60'000'000u % 60, 2);
  text += ':';
  AppendPadded(text, us / kMicrosPerSecond % 60, 2);
  text += '.';
  AppendPadded(text, us % kMicrosPerSecond, 6);
  return text;
}

}  // namespace

namespace detail {

std::string FormatElapsedTime(TQuillmarTimingFormat Format, std::int64_t Start, std::int64_t Stop,
                              std::int64_t Frequency, const TFormatSettings& Settings) {
  const std::int64_t elapsed = Stop - Start;
  switch (Format) {
    case tfStopwatch:
      return Stopwatch(elapsed, Frequency);
    case tfClockCycles:
      return std::to_string(elapsed) + " counts";
    case tfMilliseconds:
      return quillmar::Format("%.2n ms", {static_cast<long double>(elapsed) * 1000 / Frequency},
                              Settings);
    case tfMicroseconds:
      return quillmar::Format("%.2n \u00B5s",
                              {static_cast<long double>(elapsed) * kMicrosPerSecond / Frequency},
                              Settings);
  }
  return {};
}

}  // namespace detail

std::string FormatElapsedTime(TQuillmarTimingFormat Format, std::int64_t Start, std::int64_t Stop) {
  return detail::FormatElapsedTime(Format, Start, Stop, CounterFrequency(), FormatSettings());
}

}  // namespace quillmar
