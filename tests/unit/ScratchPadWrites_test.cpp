// The scratch pad family: every Write form against the whole message the
// recording dispatcher received.
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace quillmar {
namespace {

using Call = std::function<void(TQuillmarLogger&)>;

// One expected scratch-pad update: Name labels the trace, Send makes the call, and Text is the
// whole message text, line id and value joined by '@'.
struct Case {
  const char* Name;
  Call Send;
  std::string Text;
};

// Calls that do not compile: a double needs its precision, a character is
// no integer, a 64-bit unsigned value has no operation of its own.
template <class... A>
concept Writable = requires(TQuillmarLogger& l, A... a) { l.Write(a...); };
// This positive check shows the concept can be satisfied at all, so the negative asserts below
// cannot pass just because the requires-expression is malformed.
static_assert(Writable<const char*, long double, int>);
static_assert(!Writable<const char*, double>);
static_assert(!Writable<const char*, char>);
static_assert(!Writable<const char*, std::uint64_t>);
// Colours go through WriteColor instead, which prints a name and the components.
static_assert(!Writable<const char*, TColor>);

class ScratchPadWrites : public test::SendFixture {
 protected:
  // Every form must arrive as one qmmScratchPad message whose content is qmmText; ExpectMessage
  // compares it with the case's text.
  void ExpectLine(const Case& c) {
    SCOPED_TRACE(c.Name);
    ExpectMessage(c.Send, qmmScratchPad, qmmText, c.Text);
  }
};

// The calls people write reach the operation they mean, without casts.
TEST_F(ScratchPadWrites, OverloadsPickTheIntendedOperation) {
  // A string literal converts to bool by a standard conversion, which outranks the user-defined
  // one to std::string, so the literal cases check that they reach the text form; int 255 with
  // true reaches the hex form like an unsigned does.
  const Case kCases[] = {
      {"caption and int", [](auto& l) { l.Write("Counter", "Count", 5); }, "Counter@Count = 5"},
      {"int", [](auto& l) { l.Write("Position", 40); }, "Position@40"},
      {"string literal value", [](auto& l) { l.Write("X", "text"); }, "X@text"},
      {"caption and string literal",
       [](auto& l) { l.Write("X", "Name", "Ann"); }, "X@Name = Ann"},
      {"bool", [](auto& l) { l.Write("Flag", true); }, "Flag@True"},
      {"braced arguments", [](auto& l) { l.Write("X", "%d", {3}); }, "X@3"},
      {"std::string value", [](auto& l) { l.Write("X", std::string("s")); }, "X@s"},
      {"cardinal with AsHex", [](auto& l) { l.Write("Flags", 255u, true); }, "Flags@$FF"},
      {"int literal with AsHex", [](auto& l) { l.Write("Flags", 255, true); }, "Flags@$FF"},
      {"double with precision", [](auto& l) { l.Write("Pi", 3.14159, 2); }, "Pi@3.14"},
      {"short", [](auto& l) { l.Write("X", std::int16_t{-7}); }, "X@-7"},
      {"long long", [](auto& l) { l.Write("X", 5LL); }, "X@5"},
      {"unsigned without AsHex", [](auto& l) { l.Write("X", 4000000000u); }, "X@4000000000"},
  };
  for (const Case& c : kCases) ExpectLine(c);
}

TEST_F(ScratchPadWrites, TextAndIntegers) {
  // '@' and '%' in a line id or caption pass through untouched, since only the format form with an
  // argument list interprets '%'; hex prints with a '$' and no leading zeros, so 0 gives $0.
  const Case kCases[] = {
      {"empty string", [](auto& l) { l.Write("X", ""); }, "X@"},
      {"empty caption", [](auto& l) { l.Write("X", "", 5); }, "X@ = 5"},
      {"empty line id", [](auto& l) { l.Write("", 5); }, "@5"},
      {"@ in line id", [](auto& l) { l.Write("a@b", "c"); }, "a@b@c"},
      {"% in line id and caption", [](auto& l) { l.Write("100%", "50%", 1); }, "100%@50% = 1"},
      {"Integer low", [](auto& l) { l.Write("X", std::numeric_limits<std::int32_t>::min()); },
       "X@-2147483648"},
      {"Int64 high",
       [](auto& l) { l.Write("X", "Big", std::numeric_limits<std::int64_t>::max()); },
       "X@Big = 9223372036854775807"},
      {"Int64 low", [](auto& l) { l.Write("X", std::numeric_limits<std::int64_t>::min()); },
       "X@-9223372036854775808"},
      {"Word", [](auto& l) { l.Write("X", "W", std::uint16_t{65535}); }, "X@W = 65535"},
      {"Cardinal max", [](auto& l) { l.Write("X", 0xFFFFFFFFu, false); }, "X@4294967295"},
      {"Cardinal max hex", [](auto& l) { l.Write("X", 0xFFFFFFFFu, true); }, "X@$FFFFFFFF"},
      {"Cardinal zero hex", [](auto& l) { l.Write("X", 0u, true); }, "X@$0"},
      {"Cardinal caption", [](auto& l) { l.Write("X", "Max", 0xFFFFFFFFu, false); },
       "X@Max = 4294967295"},
      {"Cardinal caption hex", [](auto& l) { l.Write("X", "Max", 0xFFFFFFFFu, true); },
       "X@Max = $FFFFFFFF"},
  };
  for (const Case& c : kCases) ExpectLine(c);
}

TEST_F(ScratchPadWrites, Extended) {
  // Halves round away from zero, 2.5 to 3 and -2.5 to -3; a precision of -1 or 25 falls back to
  // two decimals while 18 is kept, and grouped output uses the thousands separator.
  const Case kCases[] = {
      {"pi", [](auto& l) { l.Write("Pi", 3.14159L, 2); }, "Pi@3.14"},
      {"grouped", [](auto& l) { l.Write("T", "Total", 1234567.891L, 1); },
       "T@Total = 1,234,567.9"},
      {"tie up", [](auto& l) { l.Write("X", 2.5L, 0); }, "X@3"},
      {"tie down", [](auto& l) { l.Write("X", -2.5L, 0); }, "X@-3"},
      {"precision -1", [](auto& l) { l.Write("X", 1.0L / 3, -1); }, "X@0.33"},
      {"precision 25", [](auto& l) { l.Write("X", "V", 1.0L / 3, 25); }, "X@V = 0.33"},
      {"precision 18", [](auto& l) { l.Write("X", 0.5L, 18); }, "X@0.500000000000000000"},
  };
  for (const Case& c : kCases) ExpectLine(c);
}

TEST_F(ScratchPadWrites, Boolean) {
  // A caption ending in ':' or '=' takes a blank instead of ' = ', and an empty caption leaves
  // only the value.
  const Case kCases[] = {
      {"true", [](auto& l) { l.Write("Flag", true); }, "Flag@True"},
      {"false", [](auto& l) { l.Write("Flag", false); }, "Flag@False"},
      {"caption", [](auto& l) { l.Write("Flag", "Ready", false); }, "Flag@Ready = False"},
      {"caption with colon", [](auto& l) { l.Write("Flag", "Ready:", true); }, "Flag@Ready: True"},
      {"caption with equals", [](auto& l) { l.Write("Flag", "Done=", false); }, "Flag@Done= False"},
      {"empty caption has no blank", [](auto& l) { l.Write("Flag", "", true); }, "Flag@True"},
  };
  for (const Case& c : kCases) ExpectLine(c);
}

TEST_F(ScratchPadWrites, ColourMoneyDateAndGeometry) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  // Adding the time's value to the day's gives that day at 13:45:30.
  const TDateTime afternoon = TDateTime(day.Value + EncodeTime(13, 45, 30, 0).Value);
  // Colour captions take ': ' instead of ' = '; an unnamed colour prints as $ and eight hex
  // digits, so RGB(1, 2, 3) gives $00030201 with red in the lowest byte. Currency(12345678) is
  // 1234.5678 rounded to 1,234.57, and a negative amount goes in parentheses. FromPacked takes x
  // from the low 16 bits and y from the high 16 bits, each signed, so 0xFFFF0001 gives ( 1, -1 ).
  const Case kCases[] = {
      {"clNone, empty caption", [](auto& l) { l.WriteColor("C", "", clNone); },
       "C@clNone( 255, 255, 255 )"},
      {"clRed with caption", [](auto& l) { l.WriteColor("Back", "Fill", clRed); },
       "Back@Fill: clRed( 255, 0, 0 )"},
      {"colour without name", [](auto& l) { l.WriteColor("C", RGB(1, 2, 3)); },
       "C@$00030201( 1, 2, 3 )"},
      {"money", [](auto& l) { l.WriteCurrency("Cash", Currency(12345678)); }, "Cash@$1,234.57"},
      {"negative money", [](auto& l) { l.WriteCurrency("Cash", "Due", Currency(-15000)); },
       "Cash@Due = ($1.50)"},
      {"date alone", [&](auto& l) { l.WriteDateTime("D", day); }, "D@3/5/2024"},
      {"date and time", [&](auto& l) { l.WriteDateTime("D", "At", afternoon); },
       "D@At = 3/5/2024 1:45:30 PM"},
      {"own format", [&](auto& l) { l.WriteDateTime("D", afternoon, "yyyy-mm-dd hh:nn"); },
       "D@2024-03-05 13:45"},
      {"point", [](auto& l) { l.Write("Mouse Cursor", TPoint{12, 7}); }, "Mouse Cursor@( 12, 7 )"},
      {"point caption", [](auto& l) { l.Write("P", "Origin", TPoint{3, -4}); },
       "P@Origin = ( 3, -4 )"},
      {"small point halves",
       [](auto& l) { l.Write("P", TSmallPoint::FromPacked(static_cast<std::int32_t>(0xFFFF0001u))); },
       "P@( 1, -1 )"},
      {"small point caption", [](auto& l) { l.Write("P", "S", TSmallPoint{-32768, 32767}); },
       "P@S = ( -32768, 32767 )"},
      {"rect", [](auto& l) { l.Write("BoundsRect", TRect{10, 20, 610, 420}); },
       "BoundsRect@( 10, 20, 610, 420 )"},
      {"rect caption", [](auto& l) { l.Write("R", "Client", TRect{0, 0, -1, 5}); },
       "R@Client = ( 0, 0, -1, 5 )"},
  };
  for (const Case& c : kCases) ExpectLine(c);
}

TEST_F(ScratchPadWrites, DateTimeFormatOfTheLoggerUnlessOneIsGiven) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  // The logger's own format replaces the default for WriteDateTime calls that pass no format
  // argument.
  Logger().SetDateTimeFormat("dd.mm.yyyy");
  ExpectLine({"logger's format", [&](auto& l) { l.WriteDateTime("D", day); }, "D@05.03.2024"});
  ExpectLine({"given format wins", [&](auto& l) { l.WriteDateTime("D", "Day", day, "yyyy"); },
              "D@Day = 2024"});
}

TEST_F(ScratchPadWrites, FormattedLine) {
  // A vector of arguments must give the same line as the braced list.
  const std::vector<TVarRec> args = {"three", 9};
  // '%%' with an empty argument list prints a single percent sign.
  const Case kCases[] = {
      {"braced", [](auto& l) { l.Write("Status", "%s of %d", {"three", 9}); }, "Status@three of 9"},
      {"span", [&](auto& l) { l.Write("Status", "%s of %d", args); }, "Status@three of 9"},
      {"no arguments", [](auto& l) { l.Write("S", "100%%", {}); }, "S@100%"},
  };
  for (const Case& c : kCases) ExpectLine(c);
}

// A format that does not fit its arguments sends the error instead of the
// line update.
TEST_F(ScratchPadWrites, FormatErrorIsReportedInsteadOfTheLine) {
  // Each row pairs a call with the format its error must quote: a string for %d, too few
  // arguments, none at all, and an unknown conversion.
  const std::vector<std::pair<Call, std::string>> rows = {
      {[](auto& l) { l.Write("X", "%d items", {"many"}); }, "%d items"},
      {[](auto& l) { l.Write("X", "%s and %s", {"one"}); }, "%s and %s"},
      {[](auto& l) { l.Write("X", "%s", {}); }, "%s"},
      {[](auto& l) { l.Write("X", "%y", {1}); }, "%y"},
  };
  for (const auto& [send, fmt] : rows) {
    SCOPED_TRACE(fmt);
    // Forget runs for each row so that Sent() returns this row's message and not an earlier one.
    Forget();
    send(Logger());
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), qmmError);
    EXPECT_EQ(m.MsgContent(), qmmText);
    EXPECT_EQ(m.MsgText(), "Write Error: Format '" + fmt + "' invalid or incompatible with argument");
    // The error carries only its text, with the format quoted; Details and TypeName stay empty.
    EXPECT_EQ(m.Details(), "");
    EXPECT_EQ(m.TypeName(), "");
  }
}

TEST_F(ScratchPadWrites, NumbersFollowTheFormatSettings) {
  // Starting from the United States settings and changing only the separators gives dot grouping
  // and comma decimals, so 1234567.891 at two places reads 1.234.567,89.
  TFormatSettings german = TFormatSettings::UnitedStates();
  german.DecimalSeparator = ",";
  german.ThousandSeparator = ".";
  SetFormatSettings(german);
  ExpectLine({"separators", [](auto& l) { l.Write("T", 1234567.891L, 2); }, "T@1.234.567,89"});
}

// Neither a disabled logger nor a disabled manager sends or formats
// anything: not even the format error.
TEST_F(ScratchPadWrites, DisabledSendsNothing) {
  // One call per Write form, plus WriteColor, WriteCurrency and WriteDateTime, so every entry
  // point is checked while disabled.
  const std::vector<Call> calls = {
      [](auto& l) { l.Write("X", "text"); },
      [](auto& l) { l.Write("X", "C", 5); },
      [](auto& l) { l.Write("X", "%d", {"bad"}); },
      [](auto& l) { l.Write("X", 1u, true); },
      [](auto& l) { l.Write("X", 1.5L, 1); },
      [](auto& l) { l.Write("X", true); },
      [](auto& l) { l.Write("X", TRect{}); },
      [](auto& l) { l.WriteColor("X", "C", clRed); },
      [](auto& l) { l.WriteCurrency("X", Currency(1)); },
      [](auto& l) { l.WriteDateTime("X", TDateTime(1.0)); },
  };
  ExpectNothingSentWhileDisabled(calls);
}

}  // namespace
}  // namespace quillmar
