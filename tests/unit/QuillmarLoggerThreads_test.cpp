// Several threads logging through one logger and one connection at once.
// Meant to run under ThreadSanitizer as well (the tsan preset).
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>

#include "support/FakeDispatcher.h"
#include "support/RecordingConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quillmar {
namespace {

// Four workers with 200 sends each: 800 messages, plus one registration for each logger on a
// connection.
constexpr int kThreads = 4;
constexpr int kPerThread = 200;

// Each worker names itself and sends kPerThread messages through Logger.
void RunWorkers(TQuillmarLogger& Logger, TQuillmarLogger* Second = nullptr) {
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    // Logger is shared by reference. t is copied, so each worker names itself W0 to W3.
    workers.emplace_back([&Logger, Second, t] {
      QuillmarManager->SetCurrentThreadName("W" + std::to_string(t));
      const std::vector<std::string> details{"line"};
      for (int i = 0; i < kPerThread; ++i) {
        // With a second logger, odd-numbered sends go to it and even ones to Logger, so each
        // logger gets 100 sends per worker.
        TQuillmarLogger& target = Second != nullptr && i % 2 == 1 ? *Second : Logger;
        target.SendMsgDetails(qmmStrings, std::to_string(i), details, {});
      }
    });
  }
  // All workers are joined before returning, so callers read the transcript only after every send
  // has finished.
  for (auto& w : workers) w.join();
}

TEST(LoggerThreads, OneLoggerOneConnectionManyThreads) {
  auto connection = std::make_unique<test::TRecordingConnection>();
  // The transcript is shared with the connection and stays readable after the connection moves
  // into the logger.
  auto transcript = connection->Transcript();
  TQuillmarLogger logger;
  logger.UseConnection(std::move(connection));

  RunWorkers(logger);

  const auto msgs = transcript->Messages();
  // Exactly one registration ahead of the 800 sends: concurrent first sends must not register
  // twice.
  ASSERT_EQ(msgs.size(), 1u + kThreads * kPerThread);
  EXPECT_EQ(msgs[0].MsgType(), qmmRegisterDestination);
  std::map<std::string, int> perThread;
  for (std::size_t i = 1; i < msgs.size(); ++i) {
    // Every send goes out under the registration's DispatchID.
    EXPECT_EQ(msgs[i].DispatchID(), msgs[0].DispatchID());
    EXPECT_EQ(msgs[i].Details(), "line\r\n");
    // Counting by thread name shows that each worker's name travelled with its own messages.
    ++perThread[msgs[i].ThreadName()];
  }
  EXPECT_EQ(perThread, (std::map<std::string, int>{
                           {"W0", kPerThread}, {"W1", kPerThread}, {"W2", kPerThread}, {"W3", kPerThread}}));
  EXPECT_TRUE(logger.Enabled());
}

TEST(LoggerThreads, TwoLoggersShareTheDefaultConnection) {
  auto connection = std::make_unique<test::TRecordingConnection>();
  auto transcript = connection->Transcript();
  // Neither logger below gets its own connection, so both send through this one, held by the
  // manager.
  QuillmarManager->UseConnection(std::move(connection));
  TQuillmarLogger first, second;

  RunWorkers(first, &second);

  std::set<std::string> registered;
  std::size_t messages = 0;
  for (const auto& m : transcript->Messages()) {
    if (m.MsgType() == qmmRegisterDestination)
      registered.insert(m.DispatchID());
    else
      ++messages;
  }
  // Two distinct DispatchIDs, one for each logger sharing the connection.
  EXPECT_EQ(registered.size(), 2u);
  EXPECT_EQ(messages, std::size_t{kThreads * kPerThread});
}

TEST(LoggerThreads, SwitchesFlippedWhileOthersSend) {
  auto connection = std::make_unique<test::TRecordingConnection>();
  auto transcript = connection->Transcript();
  TQuillmarLogger logger;
  logger.UseConnection(std::move(connection));
  std::atomic<bool> done{false};
  std::thread flipper([&] {
    // Flips the manager's enabled and encoding switches and re-enables the logger while the
    // workers send. done stops the loop, and the cap bounds it.
    for (int i = 0; !done.load() && i < 100'000; ++i) {
      QuillmarManager->SetEnabled(i % 2 == 0);
      QuillmarManager->SetEncodeNonvisibleCharacters(i % 3 == 0);
      logger.SetEnabled(true);
      std::this_thread::yield();
    }
  });
  RunWorkers(logger);
  done.store(true);
  flipper.join();
  // Switches restored so that the final send goes through and later tests start with the manager
  // on and encoding off.
  QuillmarManager->SetEnabled(true);
  QuillmarManager->SetEncodeNonvisibleCharacters(false);
  // Whatever got through, the bookkeeping held: one registration, and the
  // next send goes out under it.
  TStringList none;
  logger.SendMsgDetails(qmmText, "settled", none, {});
  const auto msgs = transcript->Messages();
  ASSERT_GE(msgs.size(), 2u);
  // The upper bound counts the registration, 800 worker sends and the final send. Fewer arrive
  // when the manager was off.
  EXPECT_LE(msgs.size(), 2u + kThreads * kPerThread);
  EXPECT_EQ(msgs.front().MsgType(), qmmRegisterDestination);
  EXPECT_EQ(msgs.back().MsgText(), "settled");
  for (std::size_t i = 1; i < msgs.size(); ++i)
    EXPECT_EQ(msgs[i].DispatchID(), msgs[0].DispatchID());
}

TEST(LoggerThreads, OverTcpToTheFakeDispatcher) {
  test::FakeDispatcher fake(test::FakeDispatcher::Tcp);
  TQuillmarLogger logger;
  logger.ConnectUsingTcp("127.0.0.1", fake.Port());

  RunWorkers(logger);

  // Waits for the registration plus all 800 sends to arrive over the socket.
  ASSERT_TRUE(fake.WaitForMessages(1 + kThreads * kPerThread));
  std::size_t texts = 0;
  // Each bool adds as 0 or 1. Sends made with content qmmStrings arrive as type qmmInfo.
  for (const auto& m : fake.Messages()) texts += m.MsgType() == qmmInfo;
  EXPECT_EQ(texts, std::size_t{kThreads * kPerThread});
  EXPECT_TRUE(logger.Enabled());
}

}  // namespace
}  // namespace quillmar
