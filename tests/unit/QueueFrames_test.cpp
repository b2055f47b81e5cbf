// Frames queued several at a time through the pipelined TCP transport: the
// remote reads each once, in order, and a full queue takes only what it has
// room for, dropping or blocking as set.
#include <quillmar/QuillmarProtocol.h>
#include <quillmar/QuillmarTransports.h>

#include "support/FakeDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace quillmar {
namespace {

using namespace std::chrono_literals;
using test::FakeDispatcher;

std::string Frame(const std::string& Text) {
  TQuillmarMessage msg;
  msg.SetMsgType(qmmInfo);
  msg.SetDispatchID("forwarder");
  msg.SetMsgText(Text);
  const std::string packet = msg.AsTransportPacket();
  const auto header =
      protocol::MakeHeader(protocol::kKindPlain, static_cast<std::int32_t>(packet.size()));
  return std::string(header.begin(), header.end()) + packet;
}

class QueueFramesTest : public ::testing::Test {
 protected:
  std::unique_ptr<TQuillmarTcpConnection> Connect(const TPipelineSettings& Settings) {
    auto link = std::make_unique<TQuillmarTcpConnection>("127.0.0.1", fake_.Port());
    link->SetPipelineSettings(Settings);
    link->SetPipelined(true);
    return link;
  }

  // Frames for the texts m0, m1, ..., and views of them from From on.
  void Make(int Count) {
    for (int i = 0; i < Count; ++i) frames_.push_back(Frame("m" + std::to_string(i)));
  }
  std::vector<std::string_view> Views(std::size_t From) const {
    return {frames_.begin() + static_cast<std::ptrdiff_t>(From), frames_.end()};
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : fake_.Messages()) texts.push_back(m.MsgText());
    return texts;
  }

  FakeDispatcher fake_{FakeDispatcher::Tcp};
  std::vector<std::string> frames_;
};

TEST_F(QueueFramesTest, ManyFramesArriveOnceInOrder) {
  auto link = Connect({});
  Make(300);
  std::size_t done = 0;
  for (int call = 0; call < 10 && done < frames_.size(); ++call) {
    const auto views = Views(done);
    done += link->QueueFrames(std::span(views).first(std::min<std::size_t>(views.size(), 64)));
  }
  ASSERT_EQ(done, frames_.size());
  EXPECT_EQ(link->QueueFrames({}), 0u);
  ASSERT_TRUE(link->Flush(5s));
  std::vector<std::string> want;
  for (int i = 0; i < 300; ++i) want.push_back("m" + std::to_string(i));
  EXPECT_EQ(Texts(), want);
  EXPECT_EQ(link->DroppedMessages(), 0u);
}

TEST_F(QueueFramesTest, AFullQueueTakesWhatFitsThenDropsTheNext) {
  auto link = Connect({.MaxQueued = 4, .WhenFull = TQueueFull::Drop, .ShutdownTimeout = 100ms});
  fake_.SetNeverAnswer(true);
  Make(6);
  EXPECT_EQ(link->QueueFrames(Views(0)), 4u);
  // Full: the first of the rest is dropped and counted, never queued.
  EXPECT_EQ(link->QueueFrames(Views(4)), 1u);
  EXPECT_EQ(link->DroppedMessages(), 1u);
  fake_.SetNeverAnswer(false);
  ASSERT_TRUE(link->Flush(5s));
  EXPECT_THAT(Texts(), ::testing::ElementsAre("m0", "m1", "m2", "m3"));
}

TEST_F(QueueFramesTest, AFullQueueThatBlocksWaitsForRoomAndLosesNothing) {
  auto link = Connect({.MaxQueued = 2, .WhenFull = TQueueFull::Block});
  fake_.SetNeverAnswer(true);
  Make(3);
  ASSERT_EQ(link->QueueFrames(Views(0)), 2u);
  auto rest = std::async(std::launch::async, [&] { return link->QueueFrames(Views(2)); });
  EXPECT_EQ(rest.wait_for(50ms), std::future_status::timeout);  // waits for room
  fake_.SetNeverAnswer(false);
  EXPECT_EQ(rest.get(), 1u);
  ASSERT_TRUE(link->Flush(5s));
  EXPECT_EQ(link->DroppedMessages(), 0u);
  EXPECT_THAT(Texts(), ::testing::ElementsAre("m0", "m1", "m2"));
}

TEST_F(QueueFramesTest, NothingIsTakenWhenNotPipelinedOrTheRemoteIsGone) {
  Make(2);
  {
    SCOPED_TRACE("not pipelined");
    TQuillmarTcpConnection link("127.0.0.1", fake_.Port());
    EXPECT_EQ(link.QueueFrames(Views(0)), 0u);
  }
  {
    SCOPED_TRACE("remote gone");
    auto link = Connect({});
    fake_.Stop();
    EXPECT_EQ(link->QueueFrames(Views(0)), 2u);
    EXPECT_FALSE(link->Flush(5s));
    // The writer found nothing to link to: the next frames are refused.
    std::size_t taken = 1;
    for (int i = 0; i < 100 && taken != 0; ++i) {
      taken = link->QueueFrames(Views(0));
      if (taken != 0) std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(taken, 0u);
  }
}

}  // namespace
}  // namespace quillmar
