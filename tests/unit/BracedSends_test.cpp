// The "{}" sends: each message type, the text fmt makes, the run-time
// failure the compile-time check cannot see, and a disabled logger that
// never formats.
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// One row: a label, the call, the message type it must send, and the exact text.
struct Case {
  const char* Name;
  std::function<void(TQuillmarLogger&)> Call;
  std::int32_t Type;
  std::string Text;
};

// Counts how often fmt asks it for its text.
struct Counted {
  // Points at a counter that the formatter below increments each time fmt formats this value.
  int* Formatted;
};

}  // namespace
}  // namespace quillmar

template <>
struct fmt::formatter<quillmar::Counted> : fmt::formatter<int> {
  // Formats the counter after incrementing it, so the text shows how many times formatting has
  // happened.
  auto format(const quillmar::Counted& c, format_context& ctx) const {
    return fmt::formatter<int>::format(++*c.Formatted, ctx);
  }
};

namespace quillmar {
namespace {

using BracedSends = test::SendFixture;

// Covers fmt features that pass through unchanged: alignment, precision, "#x", escaped braces, and
// the largest uint64. A dynamic width of -1 is only caught at run time. It does not throw; it
// becomes a qmmError message naming the format.
TEST_F(BracedSends, EachTypeAndItsText) {
  const std::string name = "orders";
  const Case kCases[] = {
      {"SendF", [](auto& l) { l.SendF("{} of {} done", 3, 10); }, qmmInfo, "3 of 10 done"},
      {"SendF with type", [](auto& l) { l.SendF(qmmWarning, "{:>4}|", 7); }, qmmWarning,
       "   7|"},
      {"SendNoteF", [&](auto& l) { l.SendNoteF("queue {}", name); }, qmmNote, "queue orders"},
      {"SendWarningF", [](auto& l) { l.SendWarningF("{:.2f}%", 99.5); }, qmmWarning,
       "99.50%"},
      {"SendErrorF", [](auto& l) { l.SendErrorF("{:#x}", 255u); }, qmmError, "0xff"},
      {"SendReminderF", [](auto& l) { l.SendReminderF("{}", true); }, qmmReminder, "true"},
      {"no arguments, % literal", [](auto& l) { l.SendF("100% {{}}"); }, qmmInfo, "100% {}"},
      {"largest uint64", [](auto& l) { l.SendF("{}", ~std::uint64_t{0}); }, qmmInfo,
       "18446744073709551615"},
      {"dynamic width out of range", [](auto& l) { l.SendF("{:{}}", 1, -1); }, qmmError,
       "SendF Error: Format '{:{}}' invalid or incompatible with argument"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    ExpectMessage(c.Call, c.Type, qmmText, c.Text);
  }
}

// If the counter stays at 0, no argument was ever formatted while sending was off. The one send
// that follows formats once, so its text is "1".
TEST_F(BracedSends, DisabledLoggerFormatsNothing) {
  int formatted = 0;
  const Counted counted{&formatted};
  ExpectNothingSentWhileDisabled({
      [&](auto& l) { l.SendF("{}", counted); },
      [&](auto& l) { l.SendF(qmmNote, "{}", counted); },
      [&](auto& l) { l.SendNoteF("{}", counted); },
      [&](auto& l) { l.SendWarningF("{}", counted); },
      [&](auto& l) { l.SendErrorF("{}", counted); },
      [&](auto& l) { l.SendReminderF("{}", counted); },
  });
  EXPECT_EQ(formatted, 0);
  ExpectMessage([&](auto& l) { l.SendF("{}", counted); }, qmmInfo, qmmText, "1");
}

}  // namespace
}  // namespace quillmar
