// The logger's wiring and life: destination, connection, event log,
// notifiers and destruction.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarPlatform.h>

#include "support/FakeDispatcher.h"
#include "support/RecordingEventLog.h"
#include "support/WiredLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace quillmar {
namespace {

using test::TRecordingConnection;
using test::TTestLogger;
using test::TTranscript;
using ::testing::ElementsAre;

// Fixture built on TWiredLogger, which supplies the Logger, Transcript and Sent() used by these
// tests.
class LoggerWiringTest : public ::testing::Test, protected test::TWiredLogger {};

// ---- Destination ----

TEST_F(LoggerWiringTest, ADestroyedDestinationFallsBackToTheDefault) {
  TComponent form;
  // The destination is given form as its owner, but the test deletes it by hand below.
  auto* destination = new TQuillmarDestination(&form);
  destination->Alias().SetActive(true);
  destination->Alias().SetName("Ops");
  Logger.SetDestination(destination);
  // The first send registers the Alias destination and then sends the text.
  Logger.InternalSend(qmmInfo, qmmText, "to ops", {}, {});
  // Deleting the destination must clear the logger's pointer. The next send then moves the logger
  // to the default destination.
  delete destination;
  EXPECT_EQ(Logger.Destination(), nullptr);
  Logger.InternalSend(qmmInfo, qmmText, "to viewer", {}, {});

  const auto msgs = Transcript->Messages();
  // Five messages: registration as Alias, "to ops", withdrawal of the old destination,
  // registration as Viewer, and "to viewer".
  ASSERT_EQ(msgs.size(), 5u);
  EXPECT_EQ(msgs[0].MsgText(), "Alias[Name=Ops]");
  EXPECT_EQ(msgs[2].MsgType(), qmmUnregisterDestination);
  EXPECT_EQ(msgs[3].MsgType(), qmmRegisterDestination);
  EXPECT_EQ(msgs[3].MsgText(), "Viewer");
}

TEST_F(LoggerWiringTest, AReplacedDestinationNoLongerReachesTheLogger) {
  auto first = std::make_unique<TQuillmarDestination>();
  TQuillmarDestination second;
  Logger.SetDestination(first.get());
  // Replacing the destination detaches the logger from the first one, so destroying the first
  // afterwards leaves the second in place.
  Logger.SetDestination(&second);
  first.reset();
  EXPECT_EQ(Logger.Destination(), &second);
  // Null is accepted and clears the destination.
  Logger.SetDestination(nullptr);
  EXPECT_EQ(Logger.Destination(), nullptr);
}

// ---- Connection selection ----

TEST_F(LoggerWiringTest, UsesItsOwnConnectionElseTheManagers) {
  auto managerConnection = std::make_unique<TRecordingConnection>();
  auto managerTranscript = managerConnection->Transcript();
  // Installed on the manager. The fixture logger still has its own recording connection at this
  // point.
  QuillmarManager->UseConnection(std::move(managerConnection));

  Logger.InternalSend(qmmInfo, qmmText, "own", {}, {});
  // From here on, the logger sends through the manager's connection.
  Logger.UseQuillmarManagerConnection();
  Logger.InternalSend(qmmInfo, qmmText, "shared", {}, {});

  // Only "own" reached the fixture's connection.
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
  // Connects with the mfCompressed flag. The first frame's Kind is then checked against a fixed
  // value.
  logger.ConnectUsingTcp("127.0.0.1", fake.Port(), mfCompressed);
  // InternalSend returns 1 once the message has been handed on.
  EXPECT_EQ(logger.InternalSend(qmmInfo, qmmText, "over tcp", {}, {}), 1);
  // Two messages: the registration, then the text.
  ASSERT_TRUE(fake.WaitForMessages(2));
  const auto frames = fake.Frames();
  EXPECT_EQ(frames[0].Kind, 0x7F000005);
  EXPECT_EQ(frames[0].Message.MsgType(), qmmRegisterDestination);
  EXPECT_EQ(frames[1].Message.MsgText(), "over tcp");
}

TEST(LoggerTransport, InstalledTellsWhetherTheDispatcherProgramExists) {
  test::TempFolder folder;
  const std::string program = folder.Path() + "/QMDispatcher";
  // A file at the configured Dispatcher path is enough for Installed to report true. The file's
  // contents are only a shell line.
  std::ofstream(program) << "#!/bin/sh\n";
  TTestLogger logger;
  {
    // ScopedConfig sets the Dispatcher entry only for its scope. The inner block ends before the
    // second config replaces it.
    test::ScopedConfig config("Dispatcher=" + program + "\n");
    EXPECT_TRUE(logger.Installed());
  }
  test::ScopedConfig config("Dispatcher=" + folder.Path() + "/missing\n");
  EXPECT_FALSE(logger.Installed());
}

// ---- Event log ----

// One line per entry: source|text|type|event id|category.
std::vector<std::string> EntryLines(const test::TRecordingSink& Sink) {
  std::vector<std::string> lines;
  for (const auto& e : Sink.Written())
    lines.push_back(e.Source + "|" + e.Msg + "|" + std::to_string(e.Type) + "|" +
                    std::to_string(e.EventID) + "|" + std::to_string(e.Category));
  return lines;
}

TEST(LoggerEventLog, TheSourceIsAppNameOrAppNameColonCategoryAtFirstUse) {
  auto sink = std::make_shared<test::TRecordingSink>();
  SetEventLogSink(sink);
  // The app name is saved and restored after the test, since every event source is built from it.
  const std::string oldName = QuillmarManager->AppName();
  QuillmarManager->SetAppName("Demo");
  {
    TQuillmarLogger orders, plain, totals;
    // orders and totals get categories. plain keeps none, so its source is just the app name.
    orders.SetCategory("Orders");
    totals.SetCategory("Totals");
    // Event id 7 and category 2 appear in the entry. The other calls leave both at 0.
    orders.LogEvent("started", 7, 2);
    plain.LogWarning("low disk");
    totals.LogError("failed");
    // Renaming after first use does not change the source: "again" is still written under
    // Demo:Orders, and no fourth source is registered.
    orders.SetCategory("Renamed");
    orders.LogEvent("again");
  }
  QuillmarManager->SetAppName(oldName);
  SetEventLogSink(nullptr);

  // Each source is registered once, in order of first use.
  EXPECT_THAT(sink->Registered, ElementsAre("Demo:Orders", "Demo", "Demo:Totals"));
  // The type column reads 0, 1 and 2 for event, warning and error.
  EXPECT_THAT(EntryLines(*sink),
              ElementsAre("Demo:Orders|started|0|7|2", "Demo|low disk|1|0|0",
                          "Demo:Totals|failed|2|0|0", "Demo:Orders|again|0|0|0"));
}

// ---- Notifiers and destruction ----

class TNotifier : public IQuillmarFreeNotifier {
 public:
  // Records its name when told. With Fail set, it then throws, which checks that the logger still
  // tells the rest.
  TNotifier(std::vector<std::string>& Log, std::string Name, bool Fail = false)
      : FLog(Log), FName(std::move(Name)), FFail(Fail) {}
  void FreeNotify(TQuillmarLogger&) override {
    FLog.push_back(FName);
    if (FFail) throw EInvalidOperation("stack broken");
  }

 private:
  // Held by reference, so the vector must outlive the notifier.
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
    // A duplicate add keeps a single entry. After b is removed, only c and a remain.
    logger.AddNotifier(&a);  // already there
    logger.AddNotifier(&c);
    logger.RemoveNotifier(&b);
    // A notifier may still log through the logger that is going away.
    class TLastWords : public IQuillmarFreeNotifier {
     public:
      // Sends through the dying logger, proving that the connection is still usable while
      // notifiers run.
      void FreeNotify(TQuillmarLogger& Logger) override {
        static_cast<TTestLogger&>(Logger).InternalSend(qmmInfo, qmmText, "last words", {}, {});
      }
    } lastWords;
    // Added last, so it is told first.
    logger.AddNotifier(&lastWords);
    logger.InternalSend(qmmInfo, qmmText, "x", {}, {});
    // Clearing drops the registration and "x", leaving only what destruction sends.
    transcript->Clear();
  }
  // Told last-added first. lastWords logs a message rather than writing to told.
  EXPECT_THAT(told, ElementsAre("c", "a"));
  const auto msgs = transcript->Messages();
  // "last words" comes before the withdrawal, so notifiers run before the connection is released.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].MsgText(), "last words");
  EXPECT_EQ(msgs[1].MsgType(), qmmUnregisterDestination);
}

TEST(LoggerDestruction, ANotifierExceptionIsReportedAndTheRestAreStillTold) {
  auto global = std::make_unique<TRecordingConnection>();
  auto globalTranscript = global->Transcript();
  // Quillmar is the global logger. The exception report goes through its connection.
  Quillmar->UseConnection(std::move(global));
  std::vector<std::string> told;
  TNotifier first(told, "first"), failing(told, "failing", true), last(told, "last");
  {
    TTestLogger logger;
    logger.AddNotifier(&first);
    logger.AddNotifier(&failing);
    logger.AddNotifier(&last);
  }
  // Switching back withdraws the global logger's registration on the recording connection, giving
  // the third message.
  Quillmar->UseQuillmarManagerConnection();

  // A notifier left untold would later call into the destroyed logger.
  EXPECT_THAT(told, ElementsAre("last", "failing", "first"));
  const auto msgs = globalTranscript->Messages();
  ASSERT_EQ(msgs.size(), 3u);  // registration, report, withdrawal
  EXPECT_EQ(msgs[1].MsgType(), qmmException);
  EXPECT_EQ(msgs[1].MsgText(), "stack broken");
  EXPECT_EQ(msgs[1].TypeName(), "EInvalidOperation");
  // Reported as SendException reports: with the exception's description.
  EXPECT_THAT(msgs[1].Details(), ::testing::StartsWith("Exception EInvalidOperation in module "));
}

TEST(LoggerLifecycle, StartsWithTheManagersSwitch) {
  // A new logger copies the manager's switch when it is constructed. Turning the manager back on
  // later does not turn off on.
  QuillmarManager->SetEnabled(false);
  TQuillmarLogger off;
  QuillmarManager->SetEnabled(true);
  TQuillmarLogger on;
  EXPECT_FALSE(off.Enabled());
  EXPECT_TRUE(on.Enabled());
  // Construction defaults: category colours, a zero check-point counter and no destination.
  EXPECT_EQ(on.CategoryColor(), TColor(0x00FFFFFF));
  EXPECT_EQ(on.CategoryFontColor(), TColor(0));
  EXPECT_EQ(on.CheckPointCounter(), 0);
  EXPECT_EQ(on.Destination(), nullptr);
}

TEST(LoggerLifecycle, CloseDispatcherGoesToTheConnectionInUse) {
  class TClosing : public TRecordingConnection {
   public:
    explicit TClosing(int& Closed) : FClosed(Closed) {}
    // Counts through a reference, so the count survives the connection being owned and destroyed
    // by the logger or the manager.
    void CloseDispatcher() override { ++FClosed; }

   private:
    int& FClosed;
  };
  int ownClosed = 0, defaultClosed = 0;
  QuillmarManager->UseConnection(std::make_unique<TClosing>(defaultClosed));
  TQuillmarLogger logger;
  // No own connection yet, so the call goes to the manager's.
  logger.CloseDispatcher();
  logger.UseConnection(std::make_unique<TClosing>(ownClosed));
  logger.CloseDispatcher();
  EXPECT_EQ(defaultClosed, 1);
  EXPECT_EQ(ownClosed, 1);
  // Replaces the manager's TClosing before defaultClosed, a local it refers to, goes out of scope.
  QuillmarManager->UseConnection(std::make_unique<TRecordingConnection>());
}

}  // namespace
}  // namespace quillmar
