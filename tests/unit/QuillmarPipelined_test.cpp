// The pipelined mode of both transports against the recording fake: order,
// replies, a 0 reply, links lost mid-batch, Flush, the end of a connection
// with messages still queued, a full queue and several sending threads.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/QuillmarTransports.h>

#include "platform/posix/QuillmarSysCalls.h"
#include "support/FakeDispatcher.h"
#include "support/RecordingEventLog.h"
#include "support/WiredLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace quillmar {
namespace {

using namespace std::chrono_literals;
using test::FakeDispatcher;

class TPipeLogger : public test::TTestLogger {
 public:
  using TQuillmarConnectionOwner::OwnConnection;
};

class PipelinedTest : public ::testing::TestWithParam<FakeDispatcher::TKind> {
 protected:
  PipelinedTest() : config_("Dispatcher=/nonexistent/QMDispatcher\n"), fake_(GetParam()) {
    if (GetParam() == FakeDispatcher::Local) socket_.emplace(fake_);
  }

  // A logger with a pipelined connection of its own to the fake.
  std::unique_ptr<TPipeLogger> NewLogger(const TPipelineSettings& Settings = {},
                                               std::chrono::milliseconds ReplyTimeout = 5s) {
    std::unique_ptr<TQuillmarConnection> connection;
    if (GetParam() == FakeDispatcher::Local) {
      auto local = std::make_unique<TQuillmarCopyDataConnection>();
      local->SetReplyTimeout(ReplyTimeout);
      connection = std::move(local);
    } else {
      auto tcp = std::make_unique<TQuillmarTcpConnection>("127.0.0.1", fake_.Port());
      tcp->SetReplyTimeout(ReplyTimeout);
      connection = std::move(tcp);
    }
    connection->SetPipelineSettings(Settings);
    connection->SetPipelined(true);
    auto logger = std::make_unique<TPipeLogger>();
    logger->UseConnection(std::move(connection));
    return logger;
  }

  // The texts of the messages that arrived (not the bookkeeping), in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : fake_.Messages())
      if (m.MsgType() == qmmInfo) texts.push_back(m.MsgText());
    return texts;
  }

  static std::vector<std::string> Numbered(std::string_view Prefix, int Count) {
    std::vector<std::string> texts;
    for (int i = 0; i < Count; ++i) texts.push_back(std::string(Prefix) + std::to_string(i));
    return texts;
  }

  test::ScopedConfig config_;
  FakeDispatcher fake_;
  std::optional<test::ScopedDispatcherSocket> socket_;
};

TEST_P(PipelinedTest, MessagesArriveOnceInOrderAndFlushWaitsForEveryReply) {
  auto logger = NewLogger();
  const auto texts = Numbered("m", 500);
  for (const auto& text : texts) ASSERT_EQ(logger->SendText(text), 1);
  ASSERT_TRUE(logger->OwnConnection()->Flush(5s));
  EXPECT_EQ(Texts(), texts);
  const auto frames = fake_.Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().Message.MsgType(), qmmRegisterDestination);
  EXPECT_EQ(fake_.LinksAccepted(), 1);
}

TEST_P(PipelinedTest, AZeroReplySwitchesTheLoggerOffAtItsNextSend) {
  auto logger = NewLogger();
  fake_.SetReplyFunc([](const test::TReceivedFrame& f) {
    return f.Message.MsgText() == "refused" ? 0 : 1;
  });
  ASSERT_EQ(logger->SendText("fine"), 1);
  ASSERT_EQ(logger->SendText("refused"), 1);  // its reply comes later
  logger->OwnConnection()->Flush(5s);
  EXPECT_EQ(logger->SendText("next"), 0);
  EXPECT_FALSE(logger->Enabled());
  EXPECT_THAT(Texts(), ::testing::ElementsAre("fine", "refused"));
}

// The fake drops each link once it answered a message, and every frame
// that came behind it unanswered: each new link registers again first,
// then carries what was not answered.
TEST_P(PipelinedTest, LinksLostMidBatchLoseNothingAndRegisterAgainFirst) {
  auto logger = NewLogger();
  fake_.SetCloseAfterReply(true);
  const auto texts = Numbered("m", 60);
  for (const auto& text : texts) ASSERT_NE(logger->SendText(text), 0);
  ASSERT_TRUE(logger->OwnConnection()->Flush(10s));

  std::vector<std::string> firsts;
  std::set<std::string> seen;
  for (const auto& text : Texts())
    if (seen.insert(text).second) firsts.push_back(text);
  EXPECT_EQ(firsts, texts);  // every one, first arrivals in order
  std::set<int> registered;
  for (const auto& f : fake_.Frames()) {
    if (f.Message.MsgType() == qmmRegisterDestination) registered.insert(f.Link);
    if (f.Message.MsgType() == qmmInfo) {
      EXPECT_TRUE(registered.count(f.Link)) << "link " << f.Link;
    }
  }
  EXPECT_GT(fake_.LinksAccepted(), 1);
}

// The sends and polls the transports make while it lives, in order.
class TSysCallLog {
 public:
  struct TCall {
    bool Send = false;
    int PollTimeout = 0;
    std::chrono::steady_clock::time_point At = std::chrono::steady_clock::now();
  };

  TSysCallLog() {
    detail::SysCalls calls = detail::RealSysCalls();
    calls.send = [](int Fd, const void* Data, size_t Size, int Flags) {
      Add({true, 0});
      return detail::RealSysCalls().send(Fd, Data, Size, Flags);
    };
    calls.poll = [](pollfd* Fds, nfds_t Count, int Timeout) {
      Add({false, Timeout});
      return detail::RealSysCalls().poll(Fds, Count, Timeout);
    };
    FPrevious = detail::SetSysCalls(calls);
  }
  ~TSysCallLog() {
    detail::SetSysCalls(FPrevious);
    std::lock_guard lock(sLock);
    sCalls.clear();
  }
  std::vector<TCall> Calls() const {
    std::lock_guard lock(sLock);
    return sCalls;
  }

 private:
  static void Add(TCall Call) {
    std::lock_guard lock(sLock);
    sCalls.push_back(Call);
  }
  static inline std::mutex sLock;
  static inline std::vector<TCall> sCalls;
  detail::SysCalls FPrevious;
};

// The writer waits for replies (or room, or at most a millisecond) before it
// sends again, so what is queued meanwhile goes out as one batch. One that
// merely glanced at the socket and sent each new trickle at once would keep
// a core busy that the dispatcher needs to answer.
TEST_P(PipelinedTest, TheWriterWaitsForRepliesBeforeItSendsAgain) {
  auto logger = NewLogger();
  int sends = 0, unwaited = 0;
  {
    const TSysCallLog log;
    constexpr int kThreads = 4, kEach = 5'000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < kEach; ++i) logger->SendText("queued");
      });
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(logger->OwnConnection()->Flush(10s));
    EXPECT_EQ(Texts().size(), static_cast<std::size_t>(kThreads * kEach));
    // A send after polls that all came back at once, without waiting. A
    // writer kept off the processor past its millisecond finds its wait
    // over: that poll asks for no time, rightly.
    bool polled = false, waited = true;
    std::chrono::steady_clock::time_point sent{};
    for (const TSysCallLog::TCall& call : log.Calls()) {
      if (call.Send) {
        if (polled && !waited) ++unwaited;
        ++sends;
        polled = waited = false;
        sent = call.At;
      } else {
        polled = true;
        waited = waited || call.PollTimeout != 0 || call.At - sent >= 1ms;
      }
    }
  }
  EXPECT_GT(sends, 1);
  EXPECT_EQ(unwaited, 0) << "of " << sends << " sends";
}

TEST_P(PipelinedTest, FlushReportsWhatIsStillUnanswered) {
  auto logger = NewLogger();
  fake_.SetNeverAnswer(true);
  ASSERT_EQ(logger->SendText("held"), 1);
  EXPECT_FALSE(logger->OwnConnection()->Flush(100ms));
  fake_.SetNeverAnswer(false);
  EXPECT_TRUE(logger->OwnConnection()->Flush(5s));
  EXPECT_THAT(Texts(), ::testing::ElementsAre("held"));
}

TEST_P(PipelinedTest, TheEndOfTheConnectionDeliversWhatWasQueued) {
  const auto texts = Numbered("q", 2000);
  {
    TPipelineSettings settings;
    settings.ShutdownTimeout = 60s;  // ample even under a sanitizer
    auto logger = NewLogger(settings);
    for (const auto& text : texts) ASSERT_EQ(logger->SendText(text), 1);
  }
  EXPECT_EQ(Texts(), texts);
  EXPECT_EQ(fake_.Frames().back().Message.MsgType(), qmmUnregisterDestination);
}

TEST_P(PipelinedTest, WhatTheEndCannotDeliverInTimeIsCountedAndReported) {
  auto sink = std::make_shared<test::TRecordingSink>();
  SetEventLogSink(sink);
  TPipelineSettings settings;
  settings.ShutdownTimeout = 100ms;
  auto logger = NewLogger(settings);
  fake_.SetNeverAnswer(true);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(logger->SendText("lost"), 1);
  logger.reset();
  SetEventLogSink(nullptr);
  const auto entries = sink->Written();
  ASSERT_FALSE(entries.empty());
  // The registration, five messages and the withdrawal.
  EXPECT_THAT(entries.back().Msg, ::testing::HasSubstr("7 queued messages were dropped"));
}

TEST_P(PipelinedTest, AFullQueueDropsOrBlocksAsSet) {
  {
    SCOPED_TRACE("drop");
    TPipelineSettings settings;
    settings.MaxQueued = 4;
    settings.WhenFull = TQueueFull::Drop;
    settings.ShutdownTimeout = 100ms;
    auto logger = NewLogger(settings);
    fake_.SetNeverAnswer(true);
    for (int i = 0; i < 10; ++i) logger->SendText("d" + std::to_string(i));
    // The registration and three messages fit.
    EXPECT_EQ(logger->OwnConnection()->DroppedMessages(), 7u);
    EXPECT_TRUE(logger->Enabled());
    fake_.SetNeverAnswer(false);
    EXPECT_TRUE(logger->OwnConnection()->Flush(5s));
    EXPECT_THAT(Texts(), ::testing::ElementsAre("d0", "d1", "d2"));
  }
  fake_.ClearFrames();
  {
    SCOPED_TRACE("block");
    TPipelineSettings settings;
    settings.MaxQueued = 2;
    auto logger = NewLogger(settings);
    fake_.SetNeverAnswer(true);
    ASSERT_EQ(logger->SendText("b0"), 1);
    std::atomic<bool> sent{false};
    std::thread blocked([&] {
      logger->SendText("b1");
      sent = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(sent);  // waits for room
    fake_.SetNeverAnswer(false);
    blocked.join();
    EXPECT_TRUE(logger->OwnConnection()->Flush(5s));
    EXPECT_EQ(logger->OwnConnection()->DroppedMessages(), 0u);
    EXPECT_THAT(Texts(), ::testing::ElementsAre("b0", "b1"));
  }
}

TEST_P(PipelinedTest, FourThreadsKeepTheirOwnOrder) {
  auto logger = NewLogger();
  constexpr int kThreads = 4, kEach = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        logger->SendText("t" + std::to_string(t) + ":" + std::to_string(i));
    });
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(logger->OwnConnection()->Flush(10s));
  std::map<int, std::vector<int>> byThread;
  for (const auto& text : Texts()) {
    const auto colon = text.find(':');
    byThread[std::stoi(text.substr(1, colon - 1))].push_back(std::stoi(text.substr(colon + 1)));
  }
  ASSERT_EQ(byThread.size(), static_cast<std::size_t>(kThreads));
  for (const auto& [thread, numbers] : byThread) {
    SCOPED_TRACE(thread);
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kEach));
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  }
}

TEST_P(PipelinedTest, NoDispatcherRefusesTheNextSendAndFlushGivesUp) {
  auto logger = NewLogger();
  fake_.Stop();
  logger->SendText("into the void");
  EXPECT_FALSE(logger->OwnConnection()->Flush(5s));
  // The writer found nothing to link to: the next send is refused.
  bool refused = false;
  for (int i = 0; i < 100 && !refused; ++i) {
    refused = logger->SendText("again") == 0;
    if (!refused) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(refused);
}

INSTANTIATE_TEST_SUITE_P(Both, PipelinedTest,
                         ::testing::Values(FakeDispatcher::Local, FakeDispatcher::Tcp),
                         [](const auto& Info) {
                           return Info.param == FakeDispatcher::Local ? "Local" : "Tcp";
                         });

}  // namespace
}  // namespace quillmar
