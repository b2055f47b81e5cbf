// The flow family: conditional sends, checkpoints, separators, Assert,
// exception reports and the assertion handler, against the whole message the
// recording dispatcher received.
#include "support/SendFixture.h"

#include "QuillmarAssertHandler.h"
#include "platform/ModuleAddress.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarTransports.h>
#include <quillmar/rtl/Assert.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Unicode.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// Resolves the Linux link /proc/self/exe to the running test program and keeps only its file name,
// the form in which exception details and assertion addresses name their module.
std::string ProgramFileName() {
  return std::filesystem::read_symlink("/proc/self/exe").filename().string();
}

class FlowSends : public test::SendFixture {
 protected:
  // Checks that the message returned by Sent() is plain text of the given type and text, with
  // empty Details and an empty type name.
  void ExpectOne(std::int32_t Type, const std::string& Text) {
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), Type);
    EXPECT_EQ(m.MsgContent(), qmmText);
    EXPECT_EQ(m.MsgText(), Text);
    EXPECT_EQ(m.Details(), "");
    EXPECT_EQ(m.TypeName(), "");
  }
};

// A true Expression performs the Send of the same arguments; a false one
// nothing at all, not even the report of a format that does not fit.
TEST_F(FlowSends, SendIfPerformsTheSendOnlyWhenTrue) {
  TStringList list{"a", "b"};
  const std::vector<std::string> vec = {"v"};
  const TDateTime day = EncodeDate(2024, 3, 5);
  // Call receives the logger and the Expression, so one lambda covers both the false and the true
  // run.
  struct Case {
    const char* Name;
    std::function<void(TQuillmarLogger&, bool)> Call;
    std::int32_t Type, Content;
    std::string Text, Details;
  };
  // The name–value overloads send "Name = value" as text, while lists and vectors send the label
  // as text and each item plus "\r\n" as qmmStrings Details. The default date format gives
  // "3/5/2024" for EncodeDate(2024, 3, 5), and "yyyy" gives "2024". A bad format is reported as an
  // error labelled "Send", including a Boolean passed for %s.
  const Case kCases[] = {
      {"text", [](auto& l, bool e) { l.SendIf(e, "x"); }, qmmInfo, qmmText, "x", ""},
      {"text with type", [](auto& l, bool e) { l.SendIf(e, qmmNote, "x"); }, qmmNote, qmmText,
       "x", ""},
      {"format", [](auto& l, bool e) { l.SendIf(e, "%d items", {3}); }, qmmInfo, qmmText,
       "3 items", ""},
      {"format with type", [](auto& l, bool e) { l.SendIf(e, qmmWarning, "%s", {"w"}); },
       qmmWarning, qmmText, "w", ""},
      {"format error keeps the label Send", [](auto& l, bool e) { l.SendIf(e, "%s and %s", {"a"}); },
       qmmError, qmmText, "Send Error: Format '%s and %s' invalid or incompatible with argument",
       ""},
      {"a Boolean for s is a format error", [](auto& l, bool e) { l.SendIf(e, "%s is on", {true}); },
       qmmError, qmmText, "Send Error: Format '%s is on' invalid or incompatible with argument", ""},
      {"string", [](auto& l, bool e) { l.SendIf(e, "Name", "Bob"); }, qmmInfo, qmmText,
       "Name = Bob", ""},
      {"string with type", [](auto& l, bool e) { l.SendIf(e, qmmNote, "Name", "Bob"); }, qmmNote,
       qmmText, "Name = Bob", ""},
      {"Integer", [](auto& l, bool e) { l.SendIf(e, "Count", -5); }, qmmInfo, qmmText,
       "Count = -5", ""},
      {"Integer with type", [](auto& l, bool e) { l.SendIf(e, qmmError, "Count", 5); }, qmmError,
       qmmText, "Count = 5", ""},
      {"list", [&](auto& l, bool e) { l.SendIf(e, "L", list); }, qmmInfo, qmmStrings, "L",
       "a\r\nb\r\n"},
      {"list with type", [&](auto& l, bool e) { l.SendIf(e, qmmNote, "L", list); }, qmmNote,
       qmmStrings, "L", "a\r\nb\r\n"},
      {"vector", [&](auto& l, bool e) { l.SendIf(e, "V", vec); }, qmmInfo, qmmStrings, "V",
       "v\r\n"},
      {"date", [&](auto& l, bool e) { l.SendDateTimeIf(e, "D", day); }, qmmInfo, qmmText,
       "D = 3/5/2024", ""},
      {"date with type and format",
       [&](auto& l, bool e) { l.SendDateTimeIf(e, qmmNote, "D", day, "yyyy"); }, qmmNote, qmmText,
       "D = 2024", ""},
  };
  // Forget() clears what was recorded, so the false run must record nothing and the true run
  // exactly one expected message.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    Forget();
    c.Call(Logger(), false);
    EXPECT_TRUE(SentMessages().empty());
    c.Call(Logger(), true);
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), c.Type);
    EXPECT_EQ(m.MsgContent(), c.Content);
    EXPECT_EQ(m.MsgText(), c.Text);
    EXPECT_EQ(m.Details(), c.Details);
  }
}

TEST_F(FlowSends, CheckPointsCountFromOneAndNameTheCategoryOrTheApplication) {
  // The manager is shared by every test, so its application name is saved here and restored below.
  const std::string savedName = QuillmarManager->AppName();
  QuillmarManager->SetAppName("Demo");
  std::vector<std::string> texts;
  // With no category, checkpoints are named after the application, as "Demo: Check Point #n",
  // counting from 1 after a reset.
  Logger().ResetCheckPoint();
  for (int i = 0; i < 3; ++i) Logger().AddCheckPoint();
  Logger().SetCategory("Totals");
  // After a category is set, it names the checkpoints instead, and the reset starts its count
  // again at 1.
  Logger().ResetCheckPoint();
  Logger().AddCheckPoint();
  QuillmarManager->SetAppName(savedName);

  for (const auto& m : SentMessages()) {
    EXPECT_EQ(m.MsgType(), qmmCheckPoint);
    EXPECT_EQ(m.MsgContent(), qmmText);
    EXPECT_EQ(m.Details(), "");
    EXPECT_EQ(m.TypeName(), "");
    texts.push_back(m.MsgText());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Demo: Check Point #1", "Demo: Check Point #2",
                                             "Demo: Check Point #3", "Totals: Check Point #1"}));
}

// Disabled, AddCheckPoint neither sends nor counts; ResetCheckPoint resets
// all the same.
TEST_F(FlowSends, CheckPointCounterWhileDisabled) {
  Logger().SetCategory("C");
  Logger().AddCheckPoint();
  Logger().AddCheckPoint();
  // Disabling either the logger or the manager stops AddCheckPoint from counting, so the counter
  // stays at 2 and the next enabled call is #3.
  Logger().SetEnabled(false);
  Logger().AddCheckPoint();
  EXPECT_EQ(Logger().CheckPointCounter(), 2);
  Logger().SetEnabled(true);
  QuillmarManager->SetEnabled(false);
  Logger().AddCheckPoint();
  QuillmarManager->SetEnabled(true);
  EXPECT_EQ(Logger().CheckPointCounter(), 2);
  Forget();
  Logger().AddCheckPoint();
  ExpectOne(qmmCheckPoint, "C: Check Point #3");

  // ResetCheckPoint still zeroes the counter while disabled, so the next enabled checkpoint is #1.
  Logger().SetEnabled(false);
  Logger().ResetCheckPoint();
  EXPECT_EQ(Logger().CheckPointCounter(), 0);
  Logger().SetEnabled(true);
  Forget();
  Logger().AddCheckPoint();
  ExpectOne(qmmCheckPoint, "C: Check Point #1");
}

// Both separators send an empty text. Assert sends nothing when true, and when false sends its
// message unchanged as qmmError; the "%" shows the message is not treated as a format.
TEST_F(FlowSends, SeparatorsAndAssert) {
  Logger().AddSeparator();
  ExpectOne(qmmSeparator, "");
  Forget();
  Logger().AddResetSeparator();
  ExpectOne(qmmResetSeparator, "");
  Forget();
  Logger().Assert(true, "fine");
  EXPECT_TRUE(SentMessages().empty());
  Logger().Assert(false, "Total is 100%");
  ExpectOne(qmmError, "Total is 100%");
}

// Details is a regular expression because the address in it changes from run to run.
struct Case {
  const char* Name;
  std::function<void(TQuillmarLogger&)> Call;
  std::string Text, TypeName;
  std::regex Details;
};

// Text is the exception's message, prefixed with "Msg: " only when Msg is not empty. Details reads
// "Exception <class> in module <program> at <address>." followed by the message and a dot, then
// "\r\n". No second dot is added when the message already ends in one, and an empty message leaves
// only "\r\n". ExceptionHandler with a null sender reports the same way as SendException.
TEST_F(FlowSends, ExceptionReports) {
  const std::string program = ProgramFileName();
  const EConvertError convert("'abc' is not a valid integer value");
  const EInvalidOperation dotted("Not now.");
  const EAssertionFailed empty("");
  const std::runtime_error standard("disk full");
  const std::string at = " at [0-9A-F]{8,}\\.\r\n";
  const std::string abc = "'abc' is not a valid integer value\\.\r\n";
  const Case kCases[] = {
      {"own class", [&](auto& l) { l.SendException(convert); },
       "'abc' is not a valid integer value", "EConvertError",
       std::regex("Exception EConvertError in module " + program + at + abc)},
      {"with Msg", [&](auto& l) { l.SendException("Loading", convert); },
       "Loading: 'abc' is not a valid integer value", "EConvertError",
       std::regex("Exception EConvertError in module " + program + at + abc)},
      {"empty Msg", [&](auto& l) { l.SendException("", convert); },
       "'abc' is not a valid integer value", "EConvertError",
       std::regex("Exception EConvertError in module " + program + at + abc)},
      {"message ending in a dot", [&](auto& l) { l.SendException(dotted); }, "Not now.",
       "EInvalidOperation",
       std::regex("Exception EInvalidOperation in module " + program + at + "Not now\\.\r\n")},
      {"empty message", [&](auto& l) { l.SendException(empty); }, "", "EAssertionFailed",
       std::regex("Exception EAssertionFailed in module " + program + at + "\r\n")},
      {"standard exception", [&](auto& l) { l.SendException(standard); }, "disk full",
       "std::runtime_error",
       std::regex("Exception std::runtime_error in module [^ /]+" + at + "disk full\\.\r\n")},
      {"handler", [&](auto& l) { l.ExceptionHandler(nullptr, convert); },
       "'abc' is not a valid integer value", "EConvertError",
       std::regex("Exception EConvertError in module " + program + at + abc)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    Forget();
    c.Call(Logger());
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), qmmException);
    EXPECT_EQ(m.MsgContent(), qmmText);
    EXPECT_EQ(m.MsgText(), c.Text);
    EXPECT_EQ(m.TypeName(), c.TypeName);
    EXPECT_TRUE(std::regex_match(m.Details(), c.Details)) << m.Details();
    EXPECT_EQ(m.Details().find(" at 00000000."), std::string::npos);
  }
}

// The description stops at 1024 UTF-16 units and never cuts a character
// in half; the text keeps the whole message.
TEST_F(FlowSends, ExceptionDescriptionIsCut) {
  // 2000 one-unit characters against 600 characters of two UTF-16 units each (1200 units).
  // Stopping before a split pair can leave 1023 units instead of 1024, hence the range, and the
  // missing U+FFFD shows no half pair slipped through.
  const std::string ascii(2000, 'x');
  std::string emoji;
  for (int i = 0; i < 600; ++i) emoji += "\U0001F600";
  for (const std::string& message : {ascii, emoji}) {
    Forget();
    Logger().SendException(EConvertError(message));
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgText(), message);
    const std::u16string details = Utf8ToUtf16(m.Details());
    EXPECT_GE(details.size(), 1023u);
    EXPECT_LE(details.size(), 1024u);
    EXPECT_EQ(details.find(u'\ufffd'), std::u16string::npos);
    // The cut keeps the start of Details, so the header is still its prefix.
    EXPECT_EQ(m.Details().rfind("Exception EConvertError in module ", 0), 0u);
  }
}

// Disabled, none of these calls reaches the fake connection, a bad format is not reported, and the
// checkpoint counter stays at 0.
TEST_F(FlowSends, ADisabledLoggerSendsNothing) {
  const EConvertError error("e");
  Logger().SetEnabled(false);
  Logger().SendIf(true, "x");
  Logger().SendIf(true, "%d", {"bad"});
  Logger().AddCheckPoint();
  Logger().AddSeparator();
  Logger().AddResetSeparator();
  Logger().Assert(false, "x");
  Logger().SendException(error);
  Logger().SendException("Msg", error);
  Logger().ExceptionHandler(nullptr, error);
  EXPECT_EQ(Logger().CheckPointCounter(), 0);
  EXPECT_EQ(Fake().FrameCount(), 0u);
}

// QUILLMAR_ASSERT goes to the handler the library installed, which the
// manager's LogAsserts steers. The global logger is pointed at the fake.
class AssertionHandler : public FlowSends {
 protected:
  // LogAsserts is global manager state, so it is saved here and restored by the destructor, which
  // also gives the global logger back the manager's connection.
  AssertionHandler() : FSavedMode(QuillmarManager->LogAsserts()) {
    Quillmar->UseConnection(std::make_unique<TQuillmarCopyDataConnection>());
    Quillmar->SetEnabled(true);
  }
  ~AssertionHandler() override {
    QuillmarManager->SetLogAsserts(FSavedMode);
    Quillmar->UseQuillmarManagerConnection();
  }

  // Fails "boom" on the line it records in BoomLine.
  static inline int BoomLine = 0;
  // BoomLine is set to the line of the assertion below it before the assertion fails, so the
  // expected "Line:" text matches it.
  static void FailBoom() {
    BoomLine = __LINE__ + 1;
    QUILLMAR_ASSERT(1 + 1 == 3, "boom");
  }

  // The logged text is "Assertion Failed: boom", then File, Line and Address, separated by "\r".
  // The address is parsed back from hex and must lie in this test program at a nonzero offset.
  void ExpectLogged(int Line) {
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), qmmError);
    const std::string head = "Assertion Failed: boom\rFile: " + std::string(__FILE__) +
                             "\rLine: " + std::to_string(Line) + "\rAddress: ";
    ASSERT_EQ(m.MsgText().rfind(head, 0), 0u) << m.MsgText();
    const std::string address = m.MsgText().substr(head.size());
    ASSERT_TRUE(std::regex_match(address, std::regex("[0-9A-F]{8,}"))) << address;
    // The address is code of this program: the assertion's own.
    const auto where = detail::FindModuleAddress(
        reinterpret_cast<const void*>(std::stoull(address, nullptr, 16)));
    EXPECT_EQ(where.ModuleName, ProgramFileName());
    EXPECT_NE(where.Offset, 0u);
  }

 private:
  TQuillmarLogAsserts FSavedMode;
};

TEST_F(AssertionHandler, IsInstalledAtStartUp) {
  // The library installs the handler at start-up; no test sets it.
  EXPECT_EQ(GetAssertHandler(), &QuillmarAssertHandler);
}

TEST_F(AssertionHandler, LaQuillmarLogsAndContinues) {
  // In this mode FailBoom returns normally after the failure is logged.
  QuillmarManager->SetLogAsserts(laQuillmar);
  FailBoom();
  ExpectLogged(BoomLine);
}

TEST_F(AssertionHandler, LaBothLogsThenRaises) {
  QuillmarManager->SetLogAsserts(laBoth);
  try {
    FailBoom();
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(std::string(e.what()),
              "boom (" + std::string(__FILE__) + ", line " + std::to_string(BoomLine) + ")");
  }
  ExpectLogged(BoomLine);
}

TEST_F(AssertionHandler, LaNormalOnlyRaises) {
  // With an empty message, the raised text starts "Assertion failed (" with the file and line, and
  // nothing is logged.
  QuillmarManager->SetLogAsserts(laNormal);
  try {
    QUILLMAR_ASSERT(false, "");
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Assertion failed (" + std::string(__FILE__) + ", line ",
                                          0),
              0u);
  }
  EXPECT_TRUE(SentMessages().empty());
}

// The log obeys Enabled; the mode still decides about raising.
TEST_F(AssertionHandler, ADisabledGlobalLoggerLogsNothing) {
  // laQuillmar does not raise, so FailBoom returns even though nothing is logged.
  QuillmarManager->SetLogAsserts(laQuillmar);
  Quillmar->SetEnabled(false);
  FailBoom();
  Quillmar->SetEnabled(true);
  EXPECT_TRUE(SentMessages().empty());
}

}  // namespace
}  // namespace quillmar
