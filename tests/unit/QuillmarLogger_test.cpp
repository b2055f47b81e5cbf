// The logger's send pipeline and its OnSendMsg event.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>

#include "support/WiredLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace quillmar {
namespace {

using test::TRecordingConnection;
using test::TTestLogger;
using ::testing::ElementsAre;

// Every test gets a logger with a recording connection of its own, and the
// manager's switches back as they were.
class LoggerTest : public ::testing::Test, protected test::TWiredLogger {
 protected:
  // Puts back the manager switches that some tests change.
  ~LoggerTest() override {
    QuillmarManager->SetEnabled(true);
    QuillmarManager->SetEncodeNonvisibleCharacters(false);
  }
};

TEST_F(LoggerTest, FillsTheRecordFromTheLoggerAndTheManager) {
  // Category and colours come from the logger. Thread name, app, computer, process id and time
  // stamp come from the manager.
  Logger.SetCategory("Orders");
  Logger.SetCategoryColor(TColor(0x0000FF));
  Logger.SetCategoryFontColor(TColor(0xFFFFFF));
  QuillmarManager->SetCurrentThreadName("Main");
  const TTimeStamp before = QuillmarManager->GetTimeStamp();
  EXPECT_EQ(Logger.InternalSend(qmmWarning, qmmStrings, "text", "a\r\n", "TStrings"), 1);
  const TTimeStamp after = QuillmarManager->GetTimeStamp();
  QuillmarManager->SetCurrentThreadName("");

  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  const TQuillmarMessage& m = sent[0];
  EXPECT_EQ(m.MsgType(), qmmWarning);
  EXPECT_EQ(m.MsgContent(), qmmStrings);
  EXPECT_EQ(m.MsgText(), "text");
  EXPECT_EQ(m.Details(), "a\r\n");
  EXPECT_EQ(m.TypeName(), "TStrings");
  EXPECT_EQ(m.Category(), "Orders");
  EXPECT_EQ(m.CategoryColor(), TColor(0x0000FF));
  EXPECT_EQ(m.CategoryFontColor(), TColor(0xFFFFFF));
  EXPECT_EQ(m.ThreadName(), "Main");
  EXPECT_EQ(m.AppName(), QuillmarManager->AppName());
  EXPECT_EQ(m.ComputerName(), QuillmarManager->ComputerName());
  EXPECT_EQ(m.ProcessID(), QuillmarManager->ProcessID());
  // Milliseconds since day zero: Date times 86400000 plus Time. This keeps stamps ordered across
  // midnight.
  const auto ms = [](TTimeStamp t) { return std::int64_t{t.Date} * 86400000 + t.Time; };
  // The record's stamp lies between the two readings taken around the send.
  EXPECT_LE(ms(before), ms(m.TimeStamp()));
  EXPECT_LE(ms(m.TimeStamp()), ms(after));
}

TEST_F(LoggerTest, InvalidCodesAreSentAsInfoAndText) {
  struct Case {
    std::int32_t Type, Content, WantType, WantContent;
  };
  // Type and content are checked separately. 104 becomes qmmInfo and 3 becomes qmmText. Valid
  // qmmError and qmmTable pass unchanged. -1 becomes qmmInfo while content 1000 is kept.
  for (const Case c : {Case{104, 3, qmmInfo, qmmText}, Case{qmmError, qmmTable, qmmError, qmmTable},
                       Case{-1, 1000, qmmInfo, 1000}}) {
    // The transcript is cleared for each case, so Sent() holds only that case's message.
    Transcript->Clear();
    Logger.InternalSend(c.Type, c.Content, "x", {}, {});
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].MsgType(), c.WantType) << c.Type;
    EXPECT_EQ(sent[0].MsgContent(), c.WantContent) << c.Content;
  }
}

TEST_F(LoggerTest, EncodesControlCharactersOfTheTextOnly) {
  // The NUL is appended separately because a string literal would stop at it. The string mixes
  // control characters, DEL, a space and multibyte bytes.
  const std::string raw = std::string("a\tb\r\n\x07") + '\0' + "\x1b\x7f caf\xc3\xa9";
  Logger.InternalSend(qmmInfo, qmmText, raw, raw, {});
  QuillmarManager->SetEncodeNonvisibleCharacters(true);
  // With encoding on, characters below 32 become [TAB], [CR], [LF] or [#n]. DEL and bytes above
  // 127 stay as they are, and Details is never encoded.
  Logger.InternalSend(qmmInfo, qmmText, raw, raw, {});

  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].MsgText(), raw);
  EXPECT_EQ(sent[1].MsgText(), "a[TAB]b[CR][LF][#7][#0][#27]\x7f caf\xc3\xa9");
  EXPECT_EQ(sent[1].Details(), raw);
}

TEST_F(LoggerTest, AReplyOfZeroSwitchesTheLoggerOff) {
  // The reply is 0 for qmmInfo and 1 otherwise, so the first send returns 0 and the logger
  // switches itself off.
  Connection->SetReply([](const TQuillmarMessage& m) { return m.MsgType() == qmmInfo ? 0 : 1; });
  TStringList none;
  EXPECT_EQ(Logger.InternalSend(qmmInfo, qmmText, "lost", {}, {}), 0);
  EXPECT_FALSE(Logger.Enabled());
  // With the logger off, neither these details nor the Clear reach the connection, so the count
  // stays at 1.
  Logger.SendMsgDetails(qmmText, "ignored", none, {});
  Logger.Clear();
  EXPECT_EQ(Sent().size(), 1u);

  // After re-enabling, Clear goes through and the count rises to 2.
  Logger.SetEnabled(true);
  Logger.Clear();
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_TRUE(Logger.Enabled());
}

TEST_F(LoggerTest, SendsNothingWhileTheLoggerOrTheManagerIsOff) {
  int offered = 0;
  // Handled is set to false so that anything offered would pass on. The test expects nothing to be
  // offered.
  Logger.SetOnSendMsg([&offered](TQuillmarLogger&, const TQuillmarMsgData&, bool& Handled) {
    ++offered;
    Handled = false;
  });
  TStringList lines{"x"};
  // One switch is off in each pass. SendAllowed needs both the logger and the manager on.
  for (const bool loggerOn : {false, true}) {
    Logger.SetEnabled(loggerOn);
    QuillmarManager->SetEnabled(!loggerOn);
    EXPECT_FALSE(Logger.SendAllowed());
    Logger.SendMsgDetails(qmmStrings, "x", lines, {});
    Logger.Clear();
    Logger.LogEvent("x");
  }
  // The handler is never called while sending is disallowed, and nothing is written, not even a
  // registration.
  EXPECT_EQ(offered, 0);
  EXPECT_TRUE(Transcript->Messages().empty());
}

TEST_F(LoggerTest, SendMsgDetailsEndsEveryLineWithCrLf) {
  TStringList two{"one", "two"};
  TStringList empty;
  const std::vector<std::string> vec{"one", "two"};
  // Without a type argument the message is qmmInfo. TStringList and std::vector alike give details
  // with CR LF after each line, and an empty list gives "".
  Logger.SendMsgDetails(qmmStrings, "list", two, "TStringList");
  Logger.SendMsgDetails(qmmWarning, qmmStrings, "typed", two, {});
  Logger.SendMsgDetails(qmmStrings, "empty", empty, {});
  Logger.SendMsgDetails(qmmError, qmmStrings, "vector", vec, {});
  Logger.Clear();

  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].Details(), "one\r\ntwo\r\n");
  EXPECT_EQ(sent[0].MsgType(), qmmInfo);
  EXPECT_EQ(sent[0].MsgContent(), qmmStrings);
  EXPECT_EQ(sent[0].TypeName(), "TStringList");
  EXPECT_EQ(sent[1].MsgType(), qmmWarning);
  EXPECT_EQ(sent[1].Details(), "one\r\ntwo\r\n");
  EXPECT_EQ(sent[2].Details(), "");
  EXPECT_EQ(sent[3].MsgType(), qmmError);
  EXPECT_EQ(sent[3].Details(), "one\r\ntwo\r\n");
  // Clear is sent as qmmClear with empty text and qmmText content.
  EXPECT_EQ(sent[4].MsgType(), qmmClear);
  EXPECT_EQ(sent[4].MsgText(), "");
  EXPECT_EQ(sent[4].MsgContent(), qmmText);
}

// ---- OnSendMsg ----

TEST_F(LoggerTest, AHandlerThatDoesNothingSwallowsTheMessage) {
  int offered = 0;
  // Handled is left untouched, so the message counts as handled. InternalSend returns 0, but
  // unlike a 0 reply, the logger stays enabled.
  Logger.SetOnSendMsg([&offered](TQuillmarLogger&, const TQuillmarMsgData&, bool&) { ++offered; });
  EXPECT_EQ(Logger.InternalSend(qmmInfo, qmmText, "x", {}, {}), 0);
  EXPECT_EQ(offered, 1);
  EXPECT_TRUE(Logger.Enabled());
  EXPECT_TRUE(Transcript->Messages().empty());  // not even a registration
}

TEST_F(LoggerTest, AHandlerSeesAnUnvalidatedCopyAndMayLetItThrough) {
  QuillmarManager->SetEncodeNonvisibleCharacters(true);
  Logger.SetCategory("Orders");
  std::vector<std::string> lines;
  TQuillmarMsgData seen;
  // The handler sees raw values: type 104, content 3, the tab unencoded and the details split into
  // lines. Validation and encoding happen only afterwards.
  Logger.SetOnSendMsg([&](TQuillmarLogger& Sender, const TQuillmarMsgData& Data, bool& Handled) {
    EXPECT_EQ(&Sender, &Logger);
    seen.MsgType = Data.MsgType;
    seen.MsgContent = Data.MsgContent;
    seen.MsgText = Data.MsgText;
    seen.TypeName = Data.TypeName;
    seen.Category = Data.Category;
    seen.ThreadName = Data.ThreadName;
    seen.TimeStamp = Data.TimeStamp;
    lines.assign(Data.Details.begin(), Data.Details.end());
    // Setting Handled to false lets the message go on, and it is encoded after this point.
    Handled = false;
  });
  EXPECT_EQ(Logger.InternalSend(104, 3, "a\tb", "one\r\ntwo\r\n", "T"), 1);

  EXPECT_EQ(seen.MsgType, 104);
  EXPECT_EQ(seen.MsgContent, 3);
  EXPECT_EQ(seen.MsgText, "a\tb");
  EXPECT_EQ(seen.TypeName, "T");
  EXPECT_EQ(seen.Category, "Orders");
  EXPECT_EQ(seen.ThreadName, QuillmarManager->GetCurrentThreadName());
  EXPECT_THAT(lines, ElementsAre("one", "two"));
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].MsgText(), "a[TAB]b");
  EXPECT_EQ(sent[0].TimeStamp(), seen.TimeStamp);  // one stamp for both
}

TEST_F(LoggerTest, AHandlerNeverSeesDispatcherControlTypes) {
  std::vector<std::int32_t> offered;
  Logger.SetOnSendMsg([&offered](TQuillmarLogger&, const TQuillmarMsgData& Data, bool& Handled) {
    offered.push_back(Data.MsgType);
    Handled = false;
  });
  // Of the five types, only 89 and 100 reach the handler. 90, qmmType93 and 99 bypass it.
  for (const std::int32_t type : {89, 90, qmmType93, 99, 100}) Logger.InternalSend(type, qmmText, "x", {}, {});
  EXPECT_THAT(offered, ElementsAre(89, 100));
  // The registration bypassed the handler too.
  EXPECT_EQ(Transcript->Messages()[0].MsgType(), qmmRegisterDestination);
}

TEST_F(LoggerTest, AHandlerExceptionReachesTheCallerAndNothingIsSent) {
  Logger.SetOnSendMsg([](TQuillmarLogger&, const TQuillmarMsgData&, bool&) {
    throw std::runtime_error("handler failed");
  });
  // The handler's exception leaves InternalSend. The logger stays enabled and nothing is written.
  EXPECT_THROW(Logger.InternalSend(qmmInfo, qmmText, "x", {}, {}), std::runtime_error);
  EXPECT_TRUE(Logger.Enabled());
  EXPECT_TRUE(Transcript->Messages().empty());
}

TEST_F(LoggerTest, ASendFromInsideASendReturnsAtOnce) {
  TTestLogger other;
  auto otherConnection = std::make_unique<TRecordingConnection>();
  auto otherTranscript = otherConnection->Transcript();
  other.UseConnection(std::move(otherConnection));
  std::int32_t nested = -1;
  // During the outer send, both this logger and another one return at once without sending: nested
  // is 0 and other's transcript stays empty.
  Logger.SetOnSendMsg([&](TQuillmarLogger& Sender, const TQuillmarMsgData&, bool& Handled) {
    nested = static_cast<TTestLogger&>(Sender).InternalSend(qmmInfo, qmmText, "again", {}, {});
    other.InternalSend(qmmInfo, qmmText, "elsewhere", {}, {});
    Handled = false;
  });
  EXPECT_EQ(Logger.InternalSend(qmmInfo, qmmText, "outer", {}, {}), 1);
  EXPECT_EQ(nested, 0);
  EXPECT_TRUE(Logger.Enabled());
  EXPECT_TRUE(other.Enabled());
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].MsgText(), "outer");
  EXPECT_TRUE(otherTranscript->Messages().empty());
  // Once the outer send is over, both send again.
  Logger.SetOnSendMsg(nullptr);
  EXPECT_EQ(Logger.InternalSend(qmmInfo, qmmText, "later", {}, {}), 1);
  EXPECT_EQ(other.InternalSend(qmmInfo, qmmText, "later", {}, {}), 1);
}

}  // namespace
}  // namespace quillmar
