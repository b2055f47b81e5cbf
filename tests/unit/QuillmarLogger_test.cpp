// The logger's send pipeline, its wiring and its life.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarPlatform.h>

#include "support/FakeDispatcher.h"
#include "support/RecordingConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace quillmar {
namespace {

using test::TRecordingConnection;
using test::TTranscript;
using ::testing::ElementsAre;

class TTestLogger : public TQuillmarLogger {
 public:
  using TQuillmarLogger::InternalSend;
  using TQuillmarLogger::TQuillmarLogger;
};

// Every test gets a logger with a recording connection of its own, and the
// manager's switches back as they were.
class LoggerTest : public ::testing::Test {
 protected:
  LoggerTest() {
    auto connection = std::make_unique<TRecordingConnection>();
    Connection = connection.get();
    Transcript = connection->Transcript();
    Logger.UseConnection(std::move(connection));
  }
  ~LoggerTest() override {
    QuillmarManager->SetEnabled(true);
    QuillmarManager->SetEncodeNonvisibleCharacters(false);
  }

  // The records after the registration.
  std::vector<TQuillmarMessage> Sent() const {
    std::vector<TQuillmarMessage> sent;
    for (const auto& m : Transcript->Messages())
      if (m.MsgType() != qmmRegisterDestination && m.MsgType() != qmmUnregisterDestination)
        sent.push_back(m);
    return sent;
  }

  TTestLogger Logger;
  TRecordingConnection* Connection;
  std::shared_ptr<TTranscript> Transcript;
};

TEST_F(LoggerTest, FillsTheRecordFromTheLoggerAndTheManager) {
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
  const auto ms = [](TTimeStamp t) { return std::int64_t{t.Date} * 86400000 + t.Time; };
  EXPECT_LE(ms(before), ms(m.TimeStamp()));
  EXPECT_LE(ms(m.TimeStamp()), ms(after));
}

TEST_F(LoggerTest, InvalidCodesAreSentAsInfoAndText) {
  struct Case {
    std::int32_t Type, Content, WantType, WantContent;
  };
  for (const Case c : {Case{104, 3, qmmInfo, qmmText}, Case{qmmError, qmmTable, qmmError, qmmTable},
                       Case{-1, 1000, qmmInfo, 1000}}) {
    Transcript->Clear();
    Logger.InternalSend(c.Type, c.Content, "x", {}, {});
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].MsgType(), c.WantType) << c.Type;
    EXPECT_EQ(sent[0].MsgContent(), c.WantContent) << c.Content;
  }
}

TEST_F(LoggerTest, EncodesControlCharactersOfTheTextOnly) {
  const std::string raw = std::string("a\tb\r\n\x07") + '\0' + "\x1b\x7f caf\xc3\xa9";
  Logger.InternalSend(qmmInfo, qmmText, raw, raw, {});
  QuillmarManager->SetEncodeNonvisibleCharacters(true);
  Logger.InternalSend(qmmInfo, qmmText, raw, raw, {});

  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].MsgText(), raw);
  EXPECT_EQ(sent[1].MsgText(), "a[TAB]b[CR][LF][#7][#0][#27]\x7f caf\xc3\xa9");
  EXPECT_EQ(sent[1].Details(), raw);
}

TEST_F(LoggerTest, AReplyOfZeroSwitchesTheLoggerOff) {
  Connection->SetReply([](const TQuillmarMessage& m) { return m.MsgType() == qmmInfo ? 0 : 1; });
  TStringList none;
  EXPECT_EQ(Logger.InternalSend(qmmInfo, qmmText, "lost", {}, {}), 0);
  EXPECT_FALSE(Logger.Enabled());
  Logger.SendMsgDetails(qmmText, "ignored", none, {});
  Logger.Clear();
  EXPECT_EQ(Sent().size(), 1u);

  Logger.SetEnabled(true);
  Logger.Clear();
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_TRUE(Logger.Enabled());
}

TEST_F(LoggerTest, SendsNothingWhileTheLoggerOrTheManagerIsOff) {
  int offered = 0;
  Logger.SetOnSendMsg([&offered](TQuillmarLogger&, const TQuillmarMsgData&, bool& Handled) {
    ++offered;
    Handled = false;
  });
  TStringList lines{"x"};
  for (const bool loggerOn : {false, true}) {
    Logger.SetEnabled(loggerOn);
    QuillmarManager->SetEnabled(!loggerOn);
    EXPECT_FALSE(Logger.SendAllowed());
    Logger.SendMsgDetails(qmmStrings, "x", lines, {});
    Logger.Clear();
    Logger.LogEvent("x");
  }
  EXPECT_EQ(offered, 0);
  EXPECT_TRUE(Transcript->Messages().empty());
}

TEST_F(LoggerTest, SendMsgDetailsEndsEveryLineWithCrLf) {
  TStringList two{"one", "two"};
  TStringList empty;
  const std::vector<std::string> vec{"one", "two"};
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
  EXPECT_EQ(sent[4].MsgType(), qmmClear);
  EXPECT_EQ(sent[4].MsgText(), "");
  EXPECT_EQ(sent[4].MsgContent(), qmmText);
}

// ---- OnSendMsg ----

TEST_F(LoggerTest, AHandlerThatDoesNothingSwallowsTheMessage) {
  int offered = 0;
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
  for (const std::int32_t type : {89, 90, qmmType93, 99, 100}) Logger.InternalSend(type, qmmText, "x", {}, {});
  EXPECT_THAT(offered, ElementsAre(89, 100));
  // The registration bypassed the handler too.
  EXPECT_EQ(Transcript->Messages()[0].MsgType(), qmmRegisterDestination);
}

TEST_F(LoggerTest, AHandlerExceptionReachesTheCallerAndNothingIsSent) {
  Logger.SetOnSendMsg([](TQuillmarLogger&, const TQuillmarMsgData&, bool&) {
    throw std::runtime_error("handler failed");
  });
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

// ---- Destination ----

TEST_F(LoggerTest, ADestroyedDestinationFallsBackToTheDefault) {
  TComponent form;
  auto* destination = new TQuillmarDestination(&form);
  destination->Alias().SetActive(true);
  destination->Alias().SetName("Ops");
  Logger.SetDestination(destination);
  Logger.InternalSend(qmmInfo, qmmText, "to ops", {}, {});
  delete destination;
  EXPECT_EQ(Logger.Destination(), nullptr);
  Logger.InternalSend(qmmInfo, qmmText, "to viewer", {}, {});

  const auto msgs = Transcript->Messages();
  ASSERT_EQ(msgs.size(), 5u);
  EXPECT_EQ(msgs[0].MsgText(), "Alias[Name=Ops]");
  EXPECT_EQ(msgs[2].MsgType(), qmmUnregisterDestination);
  EXPECT_EQ(msgs[3].MsgType(), qmmRegisterDestination);
  EXPECT_EQ(msgs[3].MsgText(), "Viewer");
}

TEST_F(LoggerTest, AReplacedDestinationNoLongerReachesTheLogger) {
  auto first = std::make_unique<TQuillmarDestination>();
  TQuillmarDestination second;
  Logger.SetDestination(first.get());
  Logger.SetDestination(&second);
  first.reset();
  EXPECT_EQ(Logger.Destination(), &second);
  Logger.SetDestination(nullptr);
  EXPECT_EQ(Logger.Destination(), nullptr);
}

// ---- Connection selection ----

TEST_F(LoggerTest, UsesItsOwnConnectionElseTheManagers) {
  auto managerConnection = std::make_unique<TRecordingConnection>();
  auto managerTranscript = managerConnection->Transcript();
  QuillmarManager->UseConnection(std::move(managerConnection));

  Logger.InternalSend(qmmInfo, qmmText, "own", {}, {});
  Logger.UseQuillmarManagerConnection();
  Logger.InternalSend(qmmInfo, qmmText, "shared", {}, {});

  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].MsgText(), "own");
  const auto shared = managerTranscript->Messages();
  ASSERT_EQ(shared.size(), 2u);  // a new connection registers the logger again
  EXPECT_EQ(shared[0].MsgType(), qmmRegisterDestination);
  EXPECT_EQ(shared[1].MsgText(), "shared");
}

TEST(LoggerTransport, ConnectUsingTcpReachesTheGivenHostAndPort) {
  test::FakeDispatcher fake(test::FakeDispatcher::Tcp);
  TTestLogger logger;
  logger.ConnectUsingTcp("127.0.0.1", fake.Port(), mfCompressed);
  EXPECT_EQ(logger.InternalSend(qmmInfo, qmmText, "over tcp", {}, {}), 1);
  ASSERT_TRUE(fake.WaitForMessages(2));
  const auto frames = fake.Frames();
  EXPECT_EQ(frames[0].Kind, 0x7F000005);
  EXPECT_EQ(frames[0].Message.MsgType(), qmmRegisterDestination);
  EXPECT_EQ(frames[1].Message.MsgText(), "over tcp");
}

TEST(LoggerTransport, InstalledTellsWhetherTheDispatcherProgramExists) {
  test::TempFolder folder;
  const std::string program = folder.Path() + "/QMDispatcher";
  std::ofstream(program) << "#!/bin/sh\n";
  TTestLogger logger;
  {
    test::ScopedConfig config("Dispatcher=" + program + "\n");
    EXPECT_TRUE(logger.Installed());
  }
  test::ScopedConfig config("Dispatcher=" + folder.Path() + "/missing\n");
  EXPECT_FALSE(logger.Installed());
}

// ---- Event log ----

class TRecordingSink : public IQMEventLogSink {
 public:
  bool Register(std::string_view SourceName) override {
    Sources.emplace_back(SourceName);
    return true;
  }
  bool Write(std::string_view SourceName, std::string_view Msg, TQMEventLogEntryType EntryType,
             std::uint32_t EventID, std::uint16_t Category) override {
    Entries.push_back(std::string(SourceName) + "|" + std::string(Msg) + "|" +
                      std::to_string(EntryType) + "|" + std::to_string(EventID) + "|" +
                      std::to_string(Category));
    return true;
  }
  std::vector<std::string> Sources;
  std::vector<std::string> Entries;
};

TEST(LoggerEventLog, TheSourceIsAppNameOrAppNameColonCategoryAtFirstUse) {
  auto sink = std::make_shared<TRecordingSink>();
  SetEventLogSink(sink);
  const std::string oldName = QuillmarManager->AppName();
  QuillmarManager->SetAppName("Demo");
  {
    TQuillmarLogger orders, plain, totals;
    orders.SetCategory("Orders");
    totals.SetCategory("Totals");
    orders.LogEvent("started", 7, 2);
    plain.LogWarning("low disk");
    totals.LogError("failed");
    orders.SetCategory("Renamed");
    orders.LogEvent("again");
  }
  QuillmarManager->SetAppName(oldName);
  SetEventLogSink(nullptr);

  EXPECT_THAT(sink->Sources, ElementsAre("Demo:Orders", "Demo", "Demo:Totals"));
  EXPECT_THAT(sink->Entries,
              ElementsAre("Demo:Orders|started|0|7|2", "Demo|low disk|1|0|0",
                          "Demo:Totals|failed|2|0|0", "Demo:Orders|again|0|0|0"));
}

// ---- Notifiers and destruction ----

class TNotifier : public IQuillmarFreeNotifier {
 public:
  TNotifier(std::vector<std::string>& Log, std::string Name, bool Fail = false)
      : FLog(Log), FName(std::move(Name)), FFail(Fail) {}
  void FreeNotify(TQuillmarLogger&) override {
    FLog.push_back(FName);
    if (FFail) throw EInvalidOperation("stack broken");
  }

 private:
  std::vector<std::string>& FLog;
  std::string FName;
  bool FFail;
};

TEST(LoggerDestruction, TellsNotifiersLastAddedFirstBeforeReleasingTheConnection) {
  std::vector<std::string> told;
  TNotifier a(told, "a"), b(told, "b"), c(told, "c");
  auto transcript = std::make_shared<TTranscript>();
  {
    TTestLogger logger;
    logger.UseConnection(std::make_unique<TRecordingConnection>(transcript));
    logger.AddNotifier(&a);
    logger.AddNotifier(&b);
    logger.AddNotifier(&a);  // already there
    logger.AddNotifier(&c);
    logger.RemoveNotifier(&b);
    // A notifier may still log through the logger that is going away.
    class TLastWords : public IQuillmarFreeNotifier {
     public:
      void FreeNotify(TQuillmarLogger& Logger) override {
        static_cast<TTestLogger&>(Logger).InternalSend(qmmInfo, qmmText, "last words", {}, {});
      }
    } lastWords;
    logger.AddNotifier(&lastWords);
    logger.InternalSend(qmmInfo, qmmText, "x", {}, {});
    transcript->Clear();
  }
  EXPECT_THAT(told, ElementsAre("c", "a"));
  const auto msgs = transcript->Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].MsgText(), "last words");
  EXPECT_EQ(msgs[1].MsgType(), qmmUnregisterDestination);
}

TEST(LoggerDestruction, ANotifierExceptionIsReportedAndTheRestAreNotTold) {
  auto global = std::make_unique<TRecordingConnection>();
  auto globalTranscript = global->Transcript();
  Quillmar->UseConnection(std::move(global));
  std::vector<std::string> told;
  TNotifier first(told, "first"), failing(told, "failing", true), last(told, "last");
  {
    TTestLogger logger;
    logger.AddNotifier(&first);
    logger.AddNotifier(&failing);
    logger.AddNotifier(&last);
  }
  Quillmar->UseQuillmarManagerConnection();

  EXPECT_THAT(told, ElementsAre("last", "failing"));
  const auto msgs = globalTranscript->Messages();
  ASSERT_EQ(msgs.size(), 3u);  // registration, report, withdrawal
  EXPECT_EQ(msgs[1].MsgType(), qmmException);
  EXPECT_EQ(msgs[1].MsgText(), "stack broken");
  EXPECT_EQ(msgs[1].TypeName(), "EInvalidOperation");
}

TEST(LoggerLifecycle, StartsWithTheManagersSwitch) {
  QuillmarManager->SetEnabled(false);
  TQuillmarLogger off;
  QuillmarManager->SetEnabled(true);
  TQuillmarLogger on;
  EXPECT_FALSE(off.Enabled());
  EXPECT_TRUE(on.Enabled());
  EXPECT_EQ(on.CategoryColor(), TColor(0x00FFFFFF));
  EXPECT_EQ(on.CategoryFontColor(), TColor(0));
  EXPECT_EQ(on.CheckPointCounter(), 0);
  EXPECT_EQ(on.Destination(), nullptr);
}

TEST(LoggerLifecycle, CloseDispatcherGoesToTheConnectionInUse) {
  class TClosing : public TRecordingConnection {
   public:
    explicit TClosing(int& Closed) : FClosed(Closed) {}
    void CloseDispatcher() override { ++FClosed; }

   private:
    int& FClosed;
  };
  int ownClosed = 0, defaultClosed = 0;
  QuillmarManager->UseConnection(std::make_unique<TClosing>(defaultClosed));
  TQuillmarLogger logger;
  logger.CloseDispatcher();
  logger.UseConnection(std::make_unique<TClosing>(ownClosed));
  logger.CloseDispatcher();
  EXPECT_EQ(defaultClosed, 1);
  EXPECT_EQ(ownClosed, 1);
  QuillmarManager->UseConnection(std::make_unique<TRecordingConnection>());
}

}  // namespace
}  // namespace quillmar
