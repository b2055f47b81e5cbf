// A logger that a failed delivery switched off tries again after the
// manager's FailureRetryInterval, over real sockets to the recording fake:
// what arrives, what is lost, and what reaches the system log.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/QuillmarTransports.h>

#include "support/FakeDispatcher.h"
#include "support/RecordingEventLog.h"
#include "support/WiredLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillmar {
namespace {

using namespace std::chrono_literals;
using test::FakeDispatcher;
using ::testing::HasSubstr;

constexpr auto kInterval = 100ms;
constexpr auto kPause = 2ms;  // between two sends of a test's loop

// What one run of sends did.
struct TTally {
  int Delivered = 0;
  int Lost = 0;  // sends that gave 0
};

class DeliveryRetryTest : public ::testing::TestWithParam<FakeDispatcher::TKind> {
 protected:
  DeliveryRetryTest() : fake_(GetParam()) {
    if (GetParam() == FakeDispatcher::Local) socket_.emplace(fake_);
    SetEventLogSink(sink_);
    QuillmarManager->SetFailureRetryInterval(kInterval);
    if (GetParam() == FakeDispatcher::Local) {
      logger_.ConnectUsingCopyData();
      address_ = fake_.SocketPath();
    } else {
      logger_.ConnectUsingTcp("127.0.0.1", fake_.Port());
      address_ = "127.0.0.1:" + std::to_string(fake_.Port());
    }
  }
  ~DeliveryRetryTest() override {
    QuillmarManager->SetFailureRetryInterval(saved_);
    SetEventLogSink(nullptr);
  }

  // Sends Count messages, kPause apart.
  TTally Send(int Count) {
    TTally tally;
    for (int i = 0; i < Count; ++i) Count1(tally);
    return tally;
  }
  // Sends until the logger is on again, at most Bound.
  TTally SendUntilEnabled(std::chrono::milliseconds Bound = 3s) {
    TTally tally;
    const auto deadline = std::chrono::steady_clock::now() + Bound;
    while (!logger_.Enabled() && std::chrono::steady_clock::now() < deadline) Count1(tally);
    return tally;
  }
  void Count1(TTally& Tally) {
    (logger_.SendText("m" + std::to_string(sent_++)) != 0 ? Tally.Delivered : Tally.Lost)++;
    std::this_thread::sleep_for(kPause);
  }
  std::size_t Arrived() const {
    std::size_t n = 0;
    for (const auto& m : fake_.Messages()) n += m.MsgType() == qmmInfo;
    return n;
  }

  test::ScopedConfig config_{"Dispatcher=/nonexistent/QMDispatcher\n"};
  FakeDispatcher fake_;
  std::optional<test::ScopedDispatcherSocket> socket_;
  std::shared_ptr<test::TRecordingSink> sink_ = std::make_shared<test::TRecordingSink>();
  std::chrono::milliseconds saved_ = QuillmarManager->FailureRetryInterval();
  test::TTestLogger logger_;
  std::string address_;
  int sent_ = 0;
};

// The dispatcher is missing first (started after the program), or goes away
// after some messages and comes back: every message sent while it is there
// arrives, each lost one is counted, and the outage is reported twice only.
TEST_P(DeliveryRetryTest, DispatcherStartedLateOrRestartedIsFoundAgain) {
  const struct Case {
    const char* Name;
    int Before;  // messages delivered before the outage
  } kCases[] = {{"started late", 0}, {"restarted mid-run", 10}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    fake_.Start();
    fake_.ClearFrames();
    sink_->ClearWritten();
    logger_.SetEnabled(true);
    EXPECT_EQ(Send(c.Before).Delivered, c.Before);
    fake_.Stop();

    const TTally down = Send(3 * kInterval / kPause);
    EXPECT_EQ(down.Delivered, 0);
    EXPECT_FALSE(logger_.Enabled());
    fake_.Start();
    const TTally back = SendUntilEnabled();
    ASSERT_TRUE(logger_.Enabled());
    EXPECT_EQ(back.Delivered, 1);  // the retry itself
    EXPECT_EQ(Send(10).Delivered, 10);

    EXPECT_EQ(Arrived(), static_cast<std::size_t>(c.Before + 1 + 10));
    const auto reports = sink_->Written();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].Type, etWarning);
    EXPECT_THAT(reports[0].Msg, HasSubstr(address_));
    EXPECT_THAT(reports[0].Msg, HasSubstr("again every 100 ms"));
    EXPECT_EQ(reports[1].Type, etInfo);
    EXPECT_THAT(reports[1].Msg, HasSubstr(address_));
    const int lost = down.Lost + back.Lost;
    EXPECT_THAT(reports[1].Msg, HasSubstr("meanwhile: " + std::to_string(lost) + "."));
  }
}

TEST_P(DeliveryRetryTest, DispatcherGoneForGoodIsReportedOnceAndTriedAtTheInterval) {
  EXPECT_EQ(Send(10).Delivered, 10);
  fake_.Stop();
  const auto start = std::chrono::steady_clock::now();
  const TTally down = Send(5 * kInterval / kPause);
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(down.Delivered, 0);
  EXPECT_FALSE(logger_.Enabled());
  EXPECT_EQ(Arrived(), 10u);
  const auto reports = sink_->Written();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Type, etWarning);
  EXPECT_THAT(reports[0].Msg, HasSubstr(address_));
  // The sends in between were refused at once, the retries cost a refused
  // connect each: the run took about as long as its pauses.
  EXPECT_LT(spent, 5 * kInterval + 2s);
}

// What keeps the logger off: the application's own switch, or an interval
// of 0, which is how loggers always behaved.
TEST_P(DeliveryRetryTest, LoggerStaysOffWhenTheApplicationOrTheSettingSaysSo) {
  const struct Case {
    const char* Name;
    std::chrono::milliseconds Interval;
    bool ApplicationSwitchesOff;
    std::size_t Reports;
  } kCases[] = {{"switched off by the application", kInterval, true, 1},
                {"interval 0", 0ms, false, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    fake_.Start();
    fake_.ClearFrames();
    sink_->ClearWritten();
    QuillmarManager->SetFailureRetryInterval(c.Interval);
    logger_.SetEnabled(true);
    fake_.Stop();
    EXPECT_EQ(logger_.SendText("fails"), 0);
    EXPECT_FALSE(logger_.Enabled());
    if (c.ApplicationSwitchesOff) logger_.SetEnabled(false);
    fake_.Start();
    EXPECT_EQ(Send(3 * kInterval / kPause).Delivered, 0);
    EXPECT_FALSE(logger_.Enabled());
    EXPECT_EQ(Arrived(), 0u);
    EXPECT_EQ(sink_->Written().size(), c.Reports);

    logger_.SetEnabled(true);  // the application's own switch works as ever
    EXPECT_NE(logger_.SendText("on again"), 0);
    EXPECT_EQ(Arrived(), 1u);
  }
}

// A retry that OnSendMsg swallows, or that raises, never reaches the
// dispatcher: the next send takes the turn.
TEST_P(DeliveryRetryTest, RetryThatNeverReachesTheDispatcherHandsItsTurnOn) {
  const struct Case {
    const char* Name;
    bool Raise;
  } kCases[] = {{"swallowed", false}, {"raised", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    fake_.Stop();
    logger_.SetEnabled(true);
    EXPECT_EQ(logger_.SendText("fails"), 0);
    fake_.Start();
    int seen = 0;
    logger_.SetOnSendMsg([&](TQuillmarLogger&, const TQuillmarMsgData&, bool& Handled) {
      Handled = ++seen == 1;
      if (Handled && c.Raise) throw std::runtime_error("handler");
    });
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!logger_.Enabled() && std::chrono::steady_clock::now() < deadline) {
      try {
        logger_.SendText("retry");
      } catch (const std::runtime_error&) {
      }
      std::this_thread::sleep_for(kPause);
    }
    logger_.SetOnSendMsg(nullptr);
    EXPECT_TRUE(logger_.Enabled());
    EXPECT_EQ(seen, 2);
  }
}

// Threads share a logger through an outage: one thread at a time tries
// again, and the reports come in pairs, the last one a recovery.
TEST_P(DeliveryRetryTest, ThreadsSharingALoggerThroughAnOutage) {
  std::atomic<bool> stop{false};
  std::atomic<int> delivered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000 && !stop.load(); ++i) {
        delivered += logger_.SendText("t") != 0;
        std::this_thread::sleep_for(kPause);
      }
    });
  }
  std::this_thread::sleep_for(50ms);
  fake_.Stop();
  std::this_thread::sleep_for(3 * kInterval);
  fake_.Start();
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (!logger_.Enabled() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kPause);
  std::this_thread::sleep_for(50ms);
  stop = true;
  for (auto& thread : threads) thread.join();

  EXPECT_TRUE(logger_.Enabled());
  EXPECT_EQ(Arrived(), static_cast<std::size_t>(delivered.load()));
  const auto reports = sink_->Written();
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.size() % 2, 0u);
  for (std::size_t i = 0; i < reports.size(); ++i)
    EXPECT_EQ(reports[i].Type, i % 2 == 0 ? etWarning : etInfo) << i;
}

INSTANTIATE_TEST_SUITE_P(Both, DeliveryRetryTest,
                         ::testing::Values(FakeDispatcher::Local, FakeDispatcher::Tcp),
                         [](const auto& info) {
                           return info.param == FakeDispatcher::Local ? "Local" : "Tcp";
                         });

}  // namespace
}  // namespace quillmar
