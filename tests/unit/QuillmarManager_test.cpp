// The process-wide manager: identity, clock, thread names, default
// destination, start-up from static initialisers and shut-down at exit.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/rtl/DateTime.h>

#include "support/RecordingConnection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

namespace quillmar {
namespace {

// A logger that sends from a static destructor, after the library's
// shut-down; only the shut-down test's child process sets it.
TQuillmarLogger* gLateLogger = nullptr;
// Its destructor runs after the library's shut-down. It prints whether sending is still allowed
// and whether the manager is enabled, and the death test expects "late 0 0".
struct TLateWords {
  ~TLateWords() {
    // Only the death test's child sets gLateLogger, so in every other run this does nothing.
    if (gLateLogger == nullptr) return;
    TStringList none;
    gLateLogger->SendMsgDetails(qmmText, "after", none, {});
    std::fprintf(stderr, "late %d %d\n", gLateLogger->SendAllowed(), QuillmarManager->Enabled());
  }
} gLateWords;  // made before the library starts, so destroyed after it shut down

// Runs before main, in whatever order the linker picked for initialisers.
const bool kEnabledBeforeMain = QuillmarManager->Enabled() && Quillmar->Enabled();
// Read during static initialisation, which shows that the manager already works and knows the
// executable's name before main.
const std::string kAppNameBeforeMain = QuillmarManager->AppName();

TEST(ManagerStartUp, IsUsableFromStaticInitialisers) {
  EXPECT_TRUE(kEnabledBeforeMain);
  EXPECT_EQ(kAppNameBeforeMain, "QuillmarManager_test");
  // QuillmarManager dereferences to the same object that detail::Manager() returns.
  EXPECT_EQ(&*QuillmarManager, &detail::Manager());
}

TEST(ManagerIdentity, NamesTheProcess) {
  EXPECT_EQ(QuillmarManager->AppName(), GetAppExeName());
  EXPECT_EQ(QuillmarManager->ComputerName(), GetComputerNameText());
  EXPECT_EQ(QuillmarManager->ProcessID(), static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(QuillmarManager->LogAsserts(), laNormal);
  EXPECT_FALSE(QuillmarManager->EncodeNonvisibleCharacters());
}

// ---- Clock ----

TEST(ManagerClock, RoundsToTheNearestMillisecondHalvesToEven) {
  // Base stamp: 1000 ms into day 700000.
  const TTimeStamp base{1000, 700000};
  struct Case {
    std::int64_t ElapsedNs;
    std::int32_t Time;
  };
  // At 1e9 ticks per second, 0.5 ms rounds to the even 1000 and 500001 ns rounds up to 1001. 1.5
  // ms and 2.5 ms both give 1002. 3999999999 ns rounds to 5000.
  for (const Case c : {Case{0, 1000}, Case{499'999, 1000}, Case{500'000, 1000},
                       Case{500'001, 1001}, Case{1'500'000, 1002}, Case{2'500'000, 1002},
                       Case{3'999'999'999, 5000}}) {
    const TTimeStamp t = detail::AdvanceTimeStamp(base, c.ElapsedNs, 1'000'000'000);
    EXPECT_EQ(t.Time, c.Time) << c.ElapsedNs;
    EXPECT_EQ(t.Date, 700000) << c.ElapsedNs;
  }
  // A hundred days of nanoseconds do not overflow.
  const TTimeStamp late = detail::AdvanceTimeStamp(base, 8'640'000'000'000'000 + 2'500'000, 1'000'000'000);
  EXPECT_EQ(late.Time, 1002);
  EXPECT_EQ(late.Date, 700100);
  // Another counter rate: 3 ticks per millisecond, 1.5 ms is 4.5 ticks.
  EXPECT_EQ(detail::AdvanceTimeStamp(base, 4, 3000).Time, 1001);
  EXPECT_EQ(detail::AdvanceTimeStamp(base, 5, 3000).Time, 1002);
}

TEST(ManagerClock, MessagesOneAndAHalfMillisecondsApartDifferByOneOrTwo) {
  const TTimeStamp base{12'345'678, 700000};
  // Starts step by 1237 ns over 3 ms. Both ends are rounded, so a 1.5 ms gap shows as 1 or 2 ms,
  // never 0 or 3.
  for (std::int64_t start = 0; start < 3'000'000; start += 1'237) {
    const TTimeStamp a = detail::AdvanceTimeStamp(base, start, 1'000'000'000);
    const TTimeStamp b = detail::AdvanceTimeStamp(base, start + 1'500'000, 1'000'000'000);
    const int diff = b.Time - a.Time;
    EXPECT_TRUE(diff == 1 || diff == 2) << start << ": " << diff;
  }
}

TEST(ManagerClock, WrapsAtMidnightIntoTheNextDay) {
  const TTimeStamp base{86'399'999, 700000};
  // From the day's last millisecond, 1 ms later gives Time 0 on the next day.
  const TTimeStamp next = detail::AdvanceTimeStamp(base, 1'000'000, 1'000'000'000);
  EXPECT_EQ(next.Time, 0);
  EXPECT_EQ(next.Date, 700001);
  const std::int64_t twoDays = 2LL * 86'400'000 * 1'000'000;
  // Two days plus 2 ms from 86399999 gives 86400001 ms into day 700002, which is 1 ms into day
  // 700003.
  const TTimeStamp later = detail::AdvanceTimeStamp(base, twoDays + 2'000'000, 1'000'000'000);
  EXPECT_EQ(later.Time, 1);
  EXPECT_EQ(later.Date, 700003);
}

TEST(ManagerClock, FollowsTheWallClockAndNeverGoesBack) {
  const auto ms = [](TTimeStamp t) { return std::int64_t{t.Date} * 86'400'000 + t.Time; };
  const std::int64_t wall = ms(DateTimeToTimeStamp(Now()));
  std::int64_t last = ms(QuillmarManager->GetTimeStamp());
  // The first reading lies within 2 seconds of Now(), and the 10000 readings after it never
  // decrease.
  EXPECT_LE(std::llabs(last - wall), 2'000);
  for (int i = 0; i < 10'000; ++i) {
    const std::int64_t now = ms(QuillmarManager->GetTimeStamp());
    ASSERT_GE(now, last);
    last = now;
  }
}

// ---- Thread names ----

TEST(ManagerThreadNames, AThreadIsItsIdUntilNamed) {
  std::thread worker([] {
    // An unnamed thread reports its kernel thread id in decimal.
    const std::string id = std::to_string(::gettid());
    EXPECT_EQ(QuillmarManager->GetCurrentThreadName(), id);
    QuillmarManager->SetCurrentThreadName("Worker");
    EXPECT_EQ(QuillmarManager->GetCurrentThreadName(), "Worker");
    QuillmarManager->SetCurrentThreadName("Renamed");
    EXPECT_EQ(QuillmarManager->GetCurrentThreadName(), "Renamed");
    // An empty name returns the thread to its id.
    QuillmarManager->SetCurrentThreadName("");
    EXPECT_EQ(QuillmarManager->GetCurrentThreadName(), id);
  });
  worker.join();
  // The main thread's id equals the process id on Linux, so that is its default name.
  EXPECT_EQ(QuillmarManager->GetCurrentThreadName(), std::to_string(::getpid()));
}

TEST(ManagerThreadNames, AnEmptyNameForAThreadNeverSeenStillShowsItsId) {
  std::thread fresh([] {
    QuillmarManager->SetCurrentThreadName("");
    EXPECT_EQ(QuillmarManager->GetCurrentThreadName(), std::to_string(::gettid()));
  });
  fresh.join();
}

TEST(ManagerThreadNames, MessagesCarryTheName) {
  auto connection = std::make_unique<test::TRecordingConnection>();
  auto transcript = connection->Transcript();
  TQuillmarLogger logger;
  logger.UseConnection(std::move(connection));
  TStringList none;
  std::thread worker([&] {
    logger.SendMsgDetails(qmmText, "unnamed", none, {});
    QuillmarManager->SetCurrentThreadName("Worker");
    logger.SendMsgDetails(qmmText, "named", none, {});
    QuillmarManager->SetCurrentThreadName("");
    logger.SendMsgDetails(qmmText, "unnamed again", none, {});
    // Index 1 because index 0 is the registration. It is checked inside the worker, where gettid
    // gives the worker's id.
    EXPECT_EQ(transcript->Messages().at(1).ThreadName(), std::to_string(::gettid()));
  });
  worker.join();
  const auto msgs = transcript->Messages();
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(msgs[2].ThreadName(), "Worker");
  // After the name is cleared, messages carry the same id as before naming.
  EXPECT_EQ(msgs[3].ThreadName(), msgs[1].ThreadName());
}

// ---- Default destination ----

TEST(ManagerDestination, SetDefaultDestinationCopiesAndNullMeansTheViewer) {
  TQuillmarDestination& own = QuillmarManager->DefaultDestination();
  EXPECT_EQ(own.AsString(), "Viewer");

  TQuillmarDestination file;
  file.LogFile().SetActive(true);
  file.LogFile().SetFilePath("/var/log/");
  file.LogFile().SetFileName("App");
  QuillmarManager->SetDefaultDestination(&file);
  // SetDefaultDestination copies settings into the manager's own object and never swaps that
  // object.
  EXPECT_EQ(&QuillmarManager->DefaultDestination(), &own);  // never replaced
  EXPECT_EQ(own.AsString(), "File[Path=/var/log/App]");
  EXPECT_EQ(own.DestinationCode(), file.DestinationCode());

  own.SetAdditional("Alias[Name=Extra]");
  // Null resets to the viewer and discards the Additional set just before, as AsString and the
  // matching destination code show.
  QuillmarManager->SetDefaultDestination(nullptr);
  EXPECT_EQ(own.AsString(), "Viewer");
  EXPECT_EQ(own.DestinationCode(), ComputeDestinationCode("Viewer"));
}

// ---- Shut-down ----

// Prints what reaches it, so that a child process can show its last words.
class TPrintingConnection : public TQuillmarConnection {
 public:
  explicit TPrintingConnection(const char* Name) : FName(Name) {}
  // Withdrawing in the destructor makes the withdrawals appear in the child's printed output.
  ~TPrintingConnection() override { WithdrawRegistrations(); }

 protected:
  // Prints its name and the message type, and returns 1 so that the sending logger stays enabled.
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override {
    std::fprintf(stderr, "%s %d\n", FName, Msg.MsgType());
    return 1;
  }

 private:
  const char* FName;
};

TEST(ManagerShutDownDeathTest, AtExitTheGlobalLoggerGoesFirstThenTheDefaultConnection) {
  // The child's stderr must show the global logger's two messages, then gLateLogger's two on the
  // default connection. The global connection's last line comes before the default's, and finally
  // the late destructor finds sending disallowed and the manager off.
  EXPECT_EXIT(
      {
        QuillmarManager->UseConnection(std::make_unique<TPrintingConnection>("default"));
        Quillmar->UseConnection(std::make_unique<TPrintingConnection>("global"));
        gLateLogger = new TQuillmarLogger;  // never deleted: outlives the shut-down
        TStringList none;
        Quillmar->SendMsgDetails(qmmText, "a", none, {});
        gLateLogger->SendMsgDetails(qmmText, "b", none, {});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "global 91\nglobal 0\ndefault 91\ndefault 0\nglobal 92\ndefault 92\nlate 0 0\n");
}

}  // namespace
}  // namespace quillmar
