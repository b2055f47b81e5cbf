// The calls people write reach the send they mean, without casts: checked
// at compile time for being well-formed and unambiguous (or rejected), and
// at run time by the message each call produced.
#include "support/WiredLogger.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// True only when l.Send(a...) compiles for arguments of exactly these types. A call that matches
// no overload makes it false, and so does a call that matches two overloads equally well, so a
// static_assert on it also proves that the call is unambiguous.
template <class... A>
concept Sendable = requires(TQuillmarLogger& l, A... a) { l.Send(a...); };
// The same check for SendIf, with the condition as the first type of the pack.
template <class... A>
concept SendableIf = requires(TQuillmarLogger& l, A... a) { l.SendIf(a...); };
// A braced list has no type that a pack could carry, so these calls are written out. Making the
// check a template over L keeps a failing call a false concept rather than a hard compile error.
template <class L>
concept BracedListIsFormat = requires(L& l) {
  l.Send("%d items", {3});
  // Even an empty list, with a message type in front, must still pick the format overload.
  l.Send(qmmNote, "%s", {});
  l.SendIf(true, "%d items", {3});
};

// Well-formed and unambiguous.
static_assert(Sendable<const char*>);
static_assert(Sendable<int, const char*>);
static_assert(Sendable<const char*, int>);
// A trailing bool is taken as AsHex, and unsigned and int both reach a send that accepts it.
static_assert(Sendable<const char*, unsigned, bool>);
static_assert(Sendable<const char*, int, bool>);
static_assert(Sendable<int, const char*, bool>);
// A floating value followed by an int is read as the value and its precision.
static_assert(Sendable<const char*, long double, int>);
static_assert(Sendable<const char*, double, int>);
static_assert(Sendable<const char*, const char*>);
static_assert(Sendable<const char*, std::string>);
static_assert(Sendable<std::string, std::string>);
static_assert(Sendable<const char*, char16_t>);
static_assert(Sendable<const char*, const char16_t*>);
// A bare nullptr must settle on one overload; the run-time table shows it reaching the null
// wide-text send.
static_assert(Sendable<const char*, std::nullptr_t>);
static_assert(Sendable<const char*, std::int16_t>);
static_assert(Sendable<const char*, std::uint8_t>);
static_assert(Sendable<const char*, long long>);
// Each unsigned 64-bit spelling, with or without a trailing bool, must select exactly one send;
// the run-time rows show that their full range prints exactly.
static_assert(Sendable<const char*, std::uint64_t>);
static_assert(Sendable<const char*, std::size_t>);
static_assert(Sendable<const char*, unsigned long long, bool>);
static_assert(Sendable<int, const char*, std::size_t>);
static_assert(Sendable<const char*, TStringList>);
static_assert(Sendable<const char*, std::vector<std::string>>);
static_assert(BracedListIsFormat<TQuillmarLogger>);
static_assert(SendableIf<bool, const char*, int>);
static_assert(SendableIf<bool, int, const char*>);
static_assert(SendableIf<bool, const char*, std::size_t>);
// This requires-expression is not inside a template, so a call in it that fails to compile stops
// the build outright instead of yielding false.
static_assert(requires(TQuillmarLogger& l, std::chrono::system_clock::time_point t) {
  l.SendDateTime("At", t);
  l.SendDateTime(qmmNote, "At", t, "hh:nn");
  l.SendDateTimeIf(true, "At", t);
  l.WriteDateTime("clock", t);
  l.ExitMethod("Parse", 42);
  l.ExitMethodCollapse("Parse", "done");
});
// Rejected: a double needs its Precision, which is never a bool; a colour,
// a date and money have sends of their own; SendIf takes only a bool as its
// Expression.
static_assert(!Sendable<const char*, double>);
static_assert(!Sendable<const char*, double, bool>);
static_assert(!Sendable<int, const char*, double, bool>);
static_assert(!Sendable<const char*, std::chrono::system_clock::time_point>);
static_assert(!Sendable<const char*, TColor>);
static_assert(!Sendable<const char*, TDateTime>);
static_assert(!Sendable<const char*, Currency>);
static_assert(!SendableIf<int, const char*>);
static_assert(!SendableIf<const char*, const char*>);

// One row of the run-time table. Name labels failures, Call makes one send on the given logger,
// and Type and Text are what that message must carry.
struct Case {
  const char* Name;
  std::function<void(TQuillmarLogger&)> Call;
  std::int32_t Type;
  std::string Text;
};

class SendOverloads : public ::testing::Test {
 protected:
  // Decimal output such as "3.14" depends on the global format settings. Each test therefore runs
  // under the UnitedStates settings, and the previous ones are kept here so they can be restored.
  SendOverloads() : FSaved(FormatSettings()) { SetFormatSettings(TFormatSettings::UnitedStates()); }
  // Restoring here stops the change from reaching tests that run later in the same process.
  ~SendOverloads() override { SetFormatSettings(FSaved); }

  // The logger under test, wired to a transcript; Sent() returns what the transcript recorded.
  test::TWiredLogger FWired;

 private:
  TFormatSettings FSaved;
};

TEST_F(SendOverloads, EachCallReachesTheIntendedOperation) {
  // Declared outside the table because the "list" row captures it by reference and calls it during
  // the loop.
  TStringList list{"a"};
  // Each generic lambda is instantiated for TQuillmarLogger when it is stored in the
  // std::function. Examples from the rows: -1 with AsHex prints $FFFFFFFF, its 32-bit unsigned
  // pattern. A literal 0 given as a value stays an integer rather than becoming a null pointer.
  const Case kCases[] = {
      {"text", [](auto& l) { l.Send("x"); }, qmmInfo, "x"},
      {"text with type", [](auto& l) { l.Send(2, "x"); }, qmmError, "x"},
      {"text with type 0", [](auto& l) { l.Send(0, "x"); }, qmmInfo, "x"},
      {"int is Integer", [](auto& l) { l.Send("Count", 42); }, qmmInfo, "Count = 42"},
      {"literal 0 is Integer", [](auto& l) { l.Send("Count", 0); }, qmmInfo, "Count = 0"},
      {"unsigned with AsHex is Cardinal", [](auto& l) { l.Send("Flags", 255u, true); }, qmmInfo,
       "Flags = $FF"},
      {"int with AsHex is Cardinal", [](auto& l) { l.Send("Flags", -1, true); }, qmmInfo,
       "Flags = $FFFFFFFF"},
      {"unsigned alone is Cardinal", [](auto& l) { l.Send("Flags", 255u); }, qmmInfo,
       "Flags = 255"},
      {"type and bool is Boolean", [](auto& l) { l.Send(8, "Enabled", true); }, qmmNote,
       "Enabled = True"},
      {"long double and int is Extended", [](auto& l) { l.Send("Pi", 3.14159L, 2); }, qmmInfo,
       "Pi = 3.14"},
      {"double and int is Extended", [](auto& l) { l.Send("Pi", 3.14159, 3); }, qmmInfo,
       "Pi = 3.142"},
      {"braced list is a format", [](auto& l) { l.Send("%d items", {3}); }, qmmInfo, "3 items"},
      {"type and braced list", [](auto& l) { l.Send(1, "%s!", {"hey"}); }, qmmWarning, "hey!"},
      {"string literal value is a string", [](auto& l) { l.Send("Name", "Bob"); }, qmmInfo,
       "Name = Bob"},
      {"type and string literal value", [](auto& l) { l.Send(0, "Name", "Bob"); }, qmmInfo,
       "Name = Bob"},
      {"std::string value", [](auto& l) { l.Send("Name", std::string("100%")); }, qmmInfo,
       "Name = 100%"},
      {"int64 is Int64", [](auto& l) { l.Send("Big", std::int64_t{1} << 40); }, qmmInfo,
       "Big = 1099511627776"},
      {"uint16 is Word", [](auto& l) { l.Send("W", std::uint16_t{65535}); }, qmmInfo,
       "W = 65535"},
      {"short is Integer", [](auto& l) { l.Send("S", std::int16_t{-5}); }, qmmInfo, "S = -5"},
      {"char16_t is Char", [](auto& l) { l.Send("C", u'\u00e9'); }, qmmInfo, "C = \u00e9"},
      {"char is Char", [](auto& l) { l.Send("C", 'z'); }, qmmInfo, "C = z"},
      {"char16_t text is PWideChar", [](auto& l) { l.Send("W", u"abc"); }, qmmInfo, "W = abc"},
      {"nullptr is a null PWideChar", [](auto& l) { l.Send("W", nullptr); }, qmmInfo, "W = "},
      {"point", [](auto& l) { l.Send("P", TPoint{3, -4}); }, qmmInfo, "P = ( 3, -4 )"},
      {"list", [&](auto& l) { l.Send("L", list); }, qmmInfo, "L"},
      {"size_t is unsigned decimal", [](auto& l) { l.Send("Size", std::size_t{3}); }, qmmInfo,
       "Size = 3"},
      {"largest uint64 is exact", [](auto& l) { l.Send("Max", ~std::uint64_t{0}); }, qmmInfo,
       "Max = 18446744073709551615"},
      {"uint64 above int64", [](auto& l) { l.Send(1, "Big", std::uint64_t{1} << 63); },
       qmmWarning, "Big = 9223372036854775808"},
      {"uint64 with AsHex", [](auto& l) { l.Send("Mask", ~std::uint64_t{0}, true); }, qmmInfo,
       "Mask = $FFFFFFFFFFFFFFFF"},
      {"vector size", [](auto& l) { l.Send("Size", std::vector<int>(5).size()); }, qmmInfo,
       "Size = 5"},
      {"SendIf with size_t", [](auto& l) { l.SendIf(true, "N", std::size_t{9}); }, qmmInfo,
       "N = 9"},
      {"result without object", [](auto& l) { l.ExitMethod("Parse", 42); }, qmmExitMethod,
       "Parse = 42"},
      {"SendIf with int", [](auto& l) { l.SendIf(true, "Count", 7); }, qmmInfo, "Count = 7"},
      {"SendIf with type", [](auto& l) { l.SendIf(true, 2, "x"); }, qmmError, "x"},
      {"SendIf with braced list", [](auto& l) { l.SendIf(true, "%d items", {4}); }, qmmInfo,
       "4 items"},
  };
  for (const Case& c : kCases) {
    // Labels any failure in this iteration with the row's name.
    SCOPED_TRACE(c.Name);
    // Cleared for each row so that the count below sees only this call's messages.
    FWired.Transcript->Clear();
    c.Call(FWired.Logger);
    const auto sent = FWired.Sent();
    // ASSERT rather than EXPECT, so sent[0] is never read when nothing was sent. A failure here
    // ends the whole test and skips the later rows.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].MsgType(), c.Type);
    EXPECT_EQ(sent[0].MsgText(), c.Text);
  }
}

}  // namespace
}  // namespace quillmar
