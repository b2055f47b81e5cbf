// The viewer's link to a real QMDispatcher: the backlog on attach, live
// messages, a restart of the dispatcher, and a peer that does not speak the
// stream.
#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>

#include <vector>

#include "DispatcherLink.h"
#include "ViewerMessages.h"
#include "support/DispatcherHarness.h"

namespace quillmar::viewer {
namespace {

class ViewerLinkTest : public ::testing::Test {
 protected:
  void StartDispatcher() {
    dispatcher.reset();
    dispatcher = std::make_unique<quillmar::test::DispatcherHarness>(
        folder.Path(), std::vector<std::string>{}, quillmar::test::ChildProcess::TOutput::Discard);
    ASSERT_TRUE(dispatcher->Ready());
  }
  void Send(std::string_view Text) {
    quillmar::test::RawLink sender = quillmar::test::RawLink::Local(folder.Path() + "/dispatcher.sock");
    ASSERT_EQ(sender.RoundTrip(protocol::kKindPlain, test::Msg(qmmInfo, Text).AsTransportPacket()), 1);
  }
  std::unique_ptr<TDispatcherLink> Link() {
    auto link = std::make_unique<TDispatcherLink>(
        QString::fromStdString(folder.Path() + "/dispatcher.sock"),
        [this](const std::vector<TQuillmarMessage>& Batch) {
          for (const auto& m : Batch) texts.push_back(m.MsgText());
        },
        [this](std::uint64_t Count) { missed += Count; });
    link->SetRetryInterval(50);
    return link;
  }
  bool WaitForTexts(std::size_t Count) {
    return QTest::qWaitFor([&] { return texts.size() >= Count; }, 10000);
  }

  quillmar::test::ScratchFolder folder;
  std::unique_ptr<quillmar::test::DispatcherHarness> dispatcher;
  std::vector<std::string> texts;
  std::uint64_t missed = 0;
};

TEST_F(ViewerLinkTest, GetsTheBacklogThenLiveMessagesAndComesBackAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(StartDispatcher());
  ASSERT_NO_FATAL_FAILURE(Send("before"));
  auto link = Link();
  link->Open(false);
  ASSERT_TRUE(WaitForTexts(1));
  ASSERT_NO_FATAL_FAILURE(Send("live"));
  ASSERT_TRUE(WaitForTexts(2));
  EXPECT_TRUE(link->Connected());

  dispatcher.reset();  // the dispatcher ends ...
  EXPECT_TRUE(QTest::qWaitFor([&] { return !link->Connected(); }, 10000));
  ASSERT_NO_FATAL_FAILURE(StartDispatcher());  // ... and a new one starts
  ASSERT_TRUE(QTest::qWaitFor([&] { return link->Connected(); }, 10000));
  ASSERT_NO_FATAL_FAILURE(Send("after restart"));
  ASSERT_TRUE(WaitForTexts(3));
  EXPECT_EQ(texts, (std::vector<std::string>{"before", "live", "after restart"}));
  EXPECT_EQ(missed, 0u);
}

// A peer on the socket that answers with garbage: the link drops it, keeps
// nothing of it and tries again.
TEST_F(ViewerLinkTest, APeerThatIsNotADispatcherIsDroppedAndRetried) {
  QLocalServer server;
  const QString path = QString::fromStdString(folder.Path() + "/dispatcher.sock");
  ASSERT_TRUE(server.listen(path));
  int accepted = 0;
  QObject::connect(&server, &QLocalServer::newConnection, [&] {
    QLocalSocket* peer = server.nextPendingConnection();
    ++accepted;
    // Accepts, then sends a frame of a message kind where stream frames belong.
    const std::string reply = std::string("\0\0\0\1", 4) + std::string("\x7F\0\0\x04\0\0\0\x02hi", 10);
    peer->write(reply.data(), static_cast<qint64>(reply.size()));
  });
  auto link = Link();
  link->Open(false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return accepted >= 2; }, 10000)) << accepted;
  EXPECT_TRUE(texts.empty());
}

}  // namespace
}  // namespace quillmar::viewer
