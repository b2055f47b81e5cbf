// The value and text family: the whole message the recording dispatcher
// received for each call.
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <initializer_list>
#include <vector>

namespace quillmar {
namespace {

// One call expectation for ExpectText: Call acts on the fixture's logger, Text is the whole
// expected message text, and Type defaults to qmmInfo, so only rows sent at another level need to
// set it.
struct Case {
  const char* Name;
  std::function<void(TQuillmarLogger&)> Call;
  std::string Text;
  std::int32_t Type = qmmInfo;
};

// Adds a table driver over SendFixture, whose ExpectMessage checks the single message that one
// call produces.
class ValueSends : public test::SendFixture {
 protected:
  // A plain text message: content qmmText, no details, no type name.
  void ExpectText(std::initializer_list<Case> Cases) {
    for (const Case& c : Cases) {
      SCOPED_TRACE(c.Name);
      // Every row is checked as qmmText content with no details or type name, so rows whose
      // content is qmmStrings cannot use this helper; StringLists runs its own loop for that
      // reason.
      ExpectMessage(c.Call, c.Type, qmmText, c.Text);
    }
  }
};

// The row with % signs shows that the unformatted overloads send their text as written, with no
// format pass.
TEST_F(ValueSends, PlainTextAndLevels) {
  ExpectText({
      {"Send", [](auto& l) { l.Send("Hello"); }, "Hello"},
      {"Send with type", [](auto& l) { l.Send(qmmWarning, "Hello"); }, "Hello", qmmWarning},
      {"SendMsg", [](auto& l) { l.SendMsg("Hi"); }, "Hi"},
      {"SendMsg with type", [](auto& l) { l.SendMsg(qmmNote, "Hi"); }, "Hi", qmmNote},
      {"empty text", [](auto& l) { l.Send(""); }, ""},
      {"% goes out as written", [](auto& l) { l.Send("100% %d"); }, "100% %d"},
      {"SendNote", [](auto& l) { l.SendNote("n"); }, "n", qmmNote},
      {"SendWarning", [](auto& l) { l.SendWarning("w"); }, "w", qmmWarning},
      {"SendError", [](auto& l) { l.SendError("e"); }, "e", qmmError},
      {"SendReminder", [](auto& l) { l.SendReminder("r"); }, "r", qmmReminder},
  });
}

// Formatted overloads take a format and a braced TVarRec list; the %.1f row expects 2.25 to become
// 2.3, and the %x row expects uppercase hex digits.
TEST_F(ValueSends, FormattedText) {
  ExpectText({
      {"Send", [](auto& l) { l.Send("%d items of %s", {3, "apples"}); }, "3 items of apples"},
      {"Send with type", [](auto& l) { l.Send(qmmNote, "%.1f", {2.25}); }, "2.3", qmmNote},
      {"Send with a span",
       [](auto& l) {
         // A std::vector of TVarRec reaches the overload taking a span of arguments rather than an
         // initializer list.
         const std::vector<TVarRec> args = {1, 2};
         l.Send("%d+%d", args);
       },
       "1+2"},
      {"SendFmtMsg", [](auto& l) { l.SendFmtMsg("%5s|", {"ab"}); }, "   ab|"},
      {"SendFmtMsg with type", [](auto& l) { l.SendFmtMsg(qmmWarning, "%x", {255}); }, "FF",
       qmmWarning},
      {"SendNote", [](auto& l) { l.SendNote("%s", {"n"}); }, "n", qmmNote},
      {"SendWarning", [](auto& l) { l.SendWarning("%s", {"w"}); }, "w", qmmWarning},
      {"SendError", [](auto& l) { l.SendError("%s", {"e"}); }, "e", qmmError},
      {"SendReminder", [](auto& l) { l.SendReminder("%s", {"r"}); }, "r", qmmReminder},
  });
}

// A format that does not fit its arguments becomes an error message named
// after the operation; the caller sees no exception.
TEST_F(ValueSends, FormatErrorsAreReportedWithTheirLabel) {
  // Every error text ends with this shared tail after the quoted format. Both Send forms report
  // under the label Send, while SendFmtMsg and the level-named helpers report under SendFmtMsg,
  // and all rows come out as qmmError whatever type was asked for.
  const std::string tail = "' invalid or incompatible with argument";
  ExpectText({
      {"Send, too few arguments", [](auto& l) { l.Send("%s", {}); },
       "Send Error: Format '%s" + tail, qmmError},
      {"Send with type", [](auto& l) { l.Send(qmmNote, "%d", {"x"}); },
       "Send Error: Format '%d" + tail, qmmError},
      {"SendFmtMsg", [](auto& l) { l.SendFmtMsg("%s and %s", {"one"}); },
       "SendFmtMsg Error: Format '%s and %s" + tail, qmmError},
      {"SendFmtMsg, wrong kind", [](auto& l) { l.SendFmtMsg(qmmWarning, "%d items", {"x"}); },
       "SendFmtMsg Error: Format '%d items" + tail, qmmError},
      {"SendNote", [](auto& l) { l.SendNote("%q", {1}); },
       "SendFmtMsg Error: Format '%q" + tail, qmmError},
      {"SendWarning", [](auto& l) { l.SendWarning("%d", {1.5}); },
       "SendFmtMsg Error: Format '%d" + tail, qmmError},
      {"SendError", [](auto& l) { l.SendError("%", {}); },
       "SendFmtMsg Error: Format '%" + tail, qmmError},
      {"SendReminder", [](auto& l) { l.SendReminder("%f", {"x"}); },
       "SendFmtMsg Error: Format '%f" + tail, qmmError},
  });
}

TEST_F(ValueSends, TextAndIntegers) {
  // A char16_t array and a null pointer reach the PWideChar overload; the null one must yield an
  // empty value after " = ".
  const char16_t wide[] = u"w\u00e9";
  const char16_t* nullWide = nullptr;
  // Captions are not format strings, so % and %d%s go out unchanged. A lone surrogate char becomes
  // the replacement character, and the Cardinal overload's bool picks decimal or $-prefixed hex
  // with no leading zeros, so zero is $0.
  ExpectText({
      {"string", [](auto& l) { l.Send("Name", "Bob"); }, "Name = Bob"},
      {"empty string value", [](auto& l) { l.Send("X", ""); }, "X = "},
      {"string with type", [](auto& l) { l.Send(qmmNote, "Name", "Bob"); }, "Name = Bob",
       qmmNote},
      {"Char", [](auto& l) { l.Send("C", u'\u20ac'); }, "C = \u20ac"},
      {"Char, lone surrogate", [](auto& l) { l.Send("C", u'\xd800'); }, "C = \ufffd"},
      {"PWideChar", [&](auto& l) { l.Send("W", wide); }, "W = w\u00e9"},
      {"null PWideChar", [&](auto& l) { l.Send("W", nullWide); }, "W = "},
      {"null PWideChar with type", [&](auto& l) { l.Send(qmmError, "W", nullWide); }, "W = ",
       qmmError},
      {"Integer", [](auto& l) { l.Send("Count", 42); }, "Count = 42"},
      {"empty caption", [](auto& l) { l.Send("", 5); }, " = 5"},
      {"% in caption", [](auto& l) { l.Send("100%", 1); }, "100% = 1"},
      {"%d in caption", [](auto& l) { l.Send("%d%s", "v"); }, "%d%s = v"},
      {"Integer low", [](auto& l) { l.Send("I", std::numeric_limits<std::int32_t>::min()); },
       "I = -2147483648"},
      {"Integer with type", [](auto& l) { l.Send(qmmWarning, "I", -7); }, "I = -7", qmmWarning},
      {"Word", [](auto& l) { l.Send("W", std::uint16_t{65535}); }, "W = 65535"},
      {"Cardinal max", [](auto& l) { l.Send("Max", 0xFFFFFFFFu, false); }, "Max = 4294967295"},
      {"Cardinal max hex", [](auto& l) { l.Send("Max", 0xFFFFFFFFu, true); }, "Max = $FFFFFFFF"},
      {"Cardinal zero hex", [](auto& l) { l.Send("Max", 0u, true); }, "Max = $0"},
      {"Cardinal with type", [](auto& l) { l.Send(qmmNote, "F", 0xABCu, true); }, "F = $ABC",
       qmmNote},
      {"Int64 high", [](auto& l) { l.Send("B", std::numeric_limits<std::int64_t>::max()); },
       "B = 9223372036854775807"},
      {"Int64 low", [](auto& l) { l.Send("B", std::numeric_limits<std::int64_t>::min()); },
       "B = -9223372036854775808"},
  });
}

// Boolean captions ending in ':' or '=' get only a space before True or False instead of " = ",
// and SendAssigned reports only whether its pointer is null.
TEST_F(ValueSends, ExtendedBooleanAndAssigned) {
  // target only gives SendAssigned a non-null address; its value plays no part.
  int target = 0;
  // Extended rows show that halves round away from zero (2.5 gives 3, -2.5 gives -3). Precisions
  // -1 and 25 both yield the two-decimal text, while 18 is honoured. A value that rounds to zero
  // drops its minus sign, and an integer part past 18 digits switches to exponent form.
  ExpectText({
      {"Pi", [](auto& l) { l.Send("Pi", 3.14159L, 2); }, "Pi = 3.14"},
      {"grouped", [](auto& l) { l.Send("Total", 1234567.891L, 1); }, "Total = 1,234,567.9"},
      {"tie up", [](auto& l) { l.Send("X", 2.5L, 0); }, "X = 3"},
      {"tie down", [](auto& l) { l.Send("X", -2.5L, 0); }, "X = -3"},
      {"precision -1", [](auto& l) { l.Send("X", 1.0L / 3, -1); }, "X = 0.33"},
      {"precision 25", [](auto& l) { l.Send("X", 1.0L / 3, 25); }, "X = 0.33"},
      {"precision 18", [](auto& l) { l.Send("X", 0.5L, 18); }, "X = 0.500000000000000000"},
      {"negative zero after rounding", [](auto& l) { l.Send("X", -0.001L, 2); }, "X = 0.00"},
      {"integer part beyond 18 digits", [](auto& l) { l.Send("X", 1e20L, 2); }, "X = 1E20"},
      {"Extended with type", [](auto& l) { l.Send(qmmNote, "X", 1.5, 1); }, "X = 1.5", qmmNote},
      {"Boolean", [](auto& l) { l.Send("Visible", true); }, "Visible = True"},
      {"Boolean after colon", [](auto& l) { l.Send("Visible:", true); }, "Visible: True"},
      {"Boolean after equals", [](auto& l) { l.Send("Done=", false); }, "Done= False"},
      {"Boolean, empty caption", [](auto& l) { l.Send("", true); }, " True"},
      {"Boolean with type", [](auto& l) { l.Send(qmmNote, "Enabled", false); },
       "Enabled = False", qmmNote},
      {"assigned", [&](auto& l) { l.SendAssigned("Buffer", &target); }, "Buffer is Assigned."},
      {"not assigned", [](auto& l) { l.SendAssigned("Buffer", nullptr); },
       "Buffer is *NOT* Assigned."},
      {"assigned with type", [&](auto& l) { l.SendAssigned(qmmError, "P", &target); },
       "P is Assigned.", qmmError},
  });
}

TEST_F(ValueSends, MoneyDatesAndGeometry) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  const TDateTime afternoon = TDateTime(day.Value + EncodeTime(13, 45, 30, 0).Value);
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from zero, so these fields give the same day as
  // EncodeDate(2024, 3, 5).
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 13;
  local.tm_min = 45;
  local.tm_sec = 30;
  // -1 lets mktime decide whether daylight saving applies, so the local time read back is expected
  // to be the same 13:45:30.
  local.tm_isdst = -1;
  // The extra 250900 microseconds must show as 250 under zzz, so the milliseconds are truncated,
  // not rounded to 251.
  const auto moment = std::chrono::system_clock::from_time_t(std::mktime(&local)) +
                      std::chrono::microseconds(250'900);
  // Currency counts ten-thousandths, so 12345678 is 1234.5678, shown as $1,234.57, and -15000 is
  // -1.50, shown in parentheses. The default date text omits the time at midnight and otherwise
  // uses a 12-hour clock. The packed small point puts its low half in X and its high half in Y.
  ExpectText({
      {"time point is local", [&](auto& l) { l.SendDateTime("T", moment, "hh:nn:ss.zzz"); },
       "T = 13:45:30.250"},
      {"time point with type", [&](auto& l) { l.SendDateTime(qmmNote, "T", moment, "d mmm"); },
       "T = 5 Mar", qmmNote},
      {"money", [](auto& l) { l.SendCurrency("Total", Currency(12345678)); }, "Total = $1,234.57"},
      {"negative money", [](auto& l) { l.SendCurrency("Due", Currency(-15000)); },
       "Due = ($1.50)"},
      {"money with type", [](auto& l) { l.SendCurrency(qmmNote, "M", Currency(0)); },
       "M = $0.00", qmmNote},
      {"date alone", [&](auto& l) { l.SendDateTime("D", day); }, "D = 3/5/2024"},
      {"date and time", [&](auto& l) { l.SendDateTime("D", afternoon); },
       "D = 3/5/2024 1:45:30 PM"},
      {"own format", [&](auto& l) { l.SendDateTime("D", afternoon, "yyyy-mm-dd hh:nn"); },
       "D = 2024-03-05 13:45"},
      {"date with type", [&](auto& l) { l.SendDateTime(qmmWarning, "D", day, "d mmm"); },
       "D = 5 Mar", qmmWarning},
      {"point", [](auto& l) { l.Send("Origin", TPoint{3, -4}); }, "Origin = ( 3, -4 )"},
      {"small point", [](auto& l) { l.Send("P", TSmallPoint::FromPacked(0x8000'7FFF)); },
       "P = ( 32767, -32768 )"},
      {"rect", [](auto& l) { l.Send("R", TRect{1, 2, 30, -40}); }, "R = ( 1, 2, 30, -40 )"},
      {"rect with type", [](auto& l) { l.Send(qmmNote, "R", TRect{}); }, "R = ( 0, 0, 0, 0 )",
       qmmNote},
  });
}

// The logger's DateTimeFormat stands in for an empty Fmt; a given Fmt wins.
TEST_F(ValueSends, DateTimeFormatOfTheLogger) {
  const TDateTime day = EncodeDate(2024, 12, 25);
  // The format set here applies to both rows below; the second row's explicit format must override
  // it.
  Logger().SetDateTimeFormat("dd.mm.yyyy");
  ExpectText({
      {"logger's format", [&](auto& l) { l.SendDateTime("D", day); }, "D = 25.12.2024"},
      {"given format", [&](auto& l) { l.SendDateTime("D", day, "yyyy"); }, "D = 2024"},
  });
}

// A value the date functions cannot take is no format error: it raises,
// and nothing is sent.
TEST_F(ValueSends, DateConversionFailurePropagates) {
  // A NaN day number cannot be converted, so SendDateTime lets EConvertError escape instead of
  // turning it into an error message, as it does for a bad format.
  EXPECT_THROW(Logger().SendDateTime("D", TDateTime(std::nan(""))), EConvertError);
  // Checked after the throw: the failing conversion must happen before anything reaches the
  // dispatcher.
  EXPECT_TRUE(SentMessages().empty());
}

TEST_F(ValueSends, StringLists) {
  TStringList two{"one", "two"};
  TStringList empty;
  const std::vector<std::string> vec = {"a", "", "c"};
  // These rows expect qmmStrings content with the caption as text and the items in Details, each
  // followed by CRLF, so an empty item is a bare CRLF and an empty list gives empty details. Only
  // TStringList sets a type name; a std::vector leaves it empty.
  struct Case {
    const char* Name;
    std::function<void(TQuillmarLogger&)> Call;
    std::int32_t Type;
    std::string Text, Details, TypeName;
  };
  const Case kCases[] = {
      {"list", [&](auto& l) { l.Send("Items", two); }, qmmInfo, "Items", "one\r\ntwo\r\n",
       "TStringList"},
      {"empty list", [&](auto& l) { l.Send("None", empty); }, qmmInfo, "None", "", "TStringList"},
      {"list with type", [&](auto& l) { l.Send(qmmNote, "", two); }, qmmNote, "",
       "one\r\ntwo\r\n", "TStringList"},
      {"vector", [&](auto& l) { l.Send("V", vec); }, qmmInfo, "V", "a\r\n\r\nc\r\n", ""},
      {"vector with type", [&](auto& l) { l.Send(qmmWarning, "V", vec); }, qmmWarning, "V",
       "a\r\n\r\nc\r\n", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Clears what earlier rows recorded, so Sent returns this row's message.
    Forget();
    c.Call(Logger());
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), c.Type);
    EXPECT_EQ(m.MsgContent(), qmmStrings);
    EXPECT_EQ(m.MsgText(), c.Text);
    EXPECT_EQ(m.Details(), c.Details);
    EXPECT_EQ(m.TypeName(), c.TypeName);
  }
}

// Separators and currency symbol of another locale reach the text.
TEST_F(ValueSends, AnotherLocalesSeparators) {
  // Starts from the United States settings and changes only the separators and currency, so any
  // difference in the output comes from those fields.
  TFormatSettings german = TFormatSettings::UnitedStates();
  german.DecimalSeparator = ",";
  german.ThousandSeparator = ".";
  german.CurrencyString = "\u20ac";
  german.CurrencyFormat = 3;  // "1 $"
  // The rows below expect these global settings to reach the logger's text with nothing set on the
  // logger itself.
  SetFormatSettings(german);
  ExpectText({
      {"Extended", [](auto& l) { l.Send("Total", 1234567.891L, 2); }, "Total = 1.234.567,89"},
      {"money", [](auto& l) { l.SendCurrency("Price", Currency(12345678)); },
       "Price = 1.234,57 \u20ac"},
  });
}

// A send made from an OnSendMsg handler builds its text elsewhere: the
// message being sent keeps its own.
TEST_F(ValueSends, ANestedSendLeavesTheOuterTextAlone) {
  // other is a separate logger, so its send runs wholly inside the outer send's handler.
  TQuillmarLogger other;
  // The nested text is longer than the outer one, so if the two sends shared their text storage,
  // the outer message would come out changed. Setting Handled to false lets the outer message go
  // on to the dispatcher, where Sent can read it.
  Logger().SetOnSendMsg([&](TQuillmarLogger&, const TQuillmarMsgData&, bool& Handled) {
    other.Send("Something much longer than the outer text", 123456789);
    Handled = false;
  });
  Logger().Send("Count", 42);
  EXPECT_EQ(Sent().MsgText(), "Count = 42");
}

// A destructor that logs at thread exit, after the thread's own text
// buffer is gone, still sends its whole text.
struct TLateLogger {
  // Stays null until the thread sets it; while null, the destructor sends nothing.
  TQuillmarLogger* Logger = nullptr;
  ~TLateLogger() {
    if (Logger != nullptr) Logger->Send("Sent while the thread ends", 123456789);
  }
};

TEST_F(ValueSends, ALateSendAtThreadExitHasItsOwnText) {
  std::thread([&] {
    thread_local TLateLogger late;  // made before the buffer, so destroyed after it
    late.Logger = &Logger();
    // This warm-up is the first of the two expected messages and creates the thread's buffer after
    // late already exists.
    Logger().Send("Warm up the buffer of this thread", 1);
  }).join();
  const auto sent = SentMessages();
  // Exactly two messages: the warm-up and the one sent from late's destructor during thread exit,
  // both recorded by the time join returns.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].MsgText(), "Sent while the thread ends = 123456789");
}

// Disabled, by the logger or by the manager: no message, no registration,
// no format error, no conversion failure.
TEST_F(ValueSends, ADisabledLoggerSendsNothing) {
  TStringList list{"x"};
  // Every value family appears, including calls that would otherwise give a format error (%d with
  // text, %s with no argument) or raise (the NaN date). Disabling must therefore stop each call
  // before it formats or converts anything.
  const std::vector<TCall> calls = {
      [](auto& l) { l.Send("x"); },
      [](auto& l) { l.Send(qmmNote, "x"); },
      [](auto& l) { l.SendNote("x"); },
      [](auto& l) { l.SendFmtMsg("%d", {"bad"}); },
      [](auto& l) { l.Send("%s", {}); },
      [](auto& l) { l.Send("N", 1); },
      [](auto& l) { l.Send("N", 1u, true); },
      [](auto& l) { l.Send("N", 1.0L, 2); },
      [](auto& l) { l.Send("N", true); },
      [](auto& l) { l.Send("N", u"w"); },
      [](auto& l) { l.SendAssigned("N", nullptr); },
      [](auto& l) { l.SendCurrency("N", Currency(1)); },
      [](auto& l) { l.SendDateTime("N", TDateTime(std::nan(""))); },
      [](auto& l) { l.Send("N", TRect{}); },
      [&](auto& l) { l.Send("N", list); },
  };
  ExpectNothingSentWhileDisabled(calls);
}

}  // namespace
}  // namespace quillmar
