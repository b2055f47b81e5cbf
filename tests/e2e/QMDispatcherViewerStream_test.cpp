// The real QMDispatcher's viewer stream: subscribers get the backlog, then
// every viewer message as it comes; one that does not read is told what it
// missed and never holds a sender up; malformed subscriptions are refused.
#include <gtest/gtest.h>
#include <quillmar/QuillmarMessage.h>

#include <string>
#include <vector>

#include "support/DispatcherHarness.h"

namespace quillmar::test {
namespace {

// Builds a packet that defaults to an Info message with no dispatch ID, so tests can pass just a
// text.
std::string Packet(std::string_view Text, std::int32_t Type = qmmInfo,
                   std::string_view DispatchID = "") {
  TQuillmarMessage msg;
  msg.SetMsgType(Type);
  msg.SetDispatchID(DispatchID);
  msg.SetMsgText(Text);
  msg.SetAppName("ViewerStreamTest");
  return msg.AsTransportPacket();
}

// Encodes a stream version as the 4 bytes protocol::PutInt32 writes, for a subscription payload.
std::string Version(std::int32_t Value) {
  std::uint8_t bytes[4];
  protocol::PutInt32(bytes, Value);
  return std::string(reinterpret_cast<const char*>(bytes), 4);
}

// One frame of the stream: a message's text, or the count it missed.
struct StreamItem {
  // When Missed is true, Count holds how many messages were skipped and Text stays empty.
  bool Missed = false;
  std::int32_t Count = 0;
  std::string Text;
};

// Reads one header, whose kind is at offset 0 and length at offset 4, then that many payload
// bytes. Either read failing, as when the link ends, gives nullopt. Any kind other than missed is
// expected to be a stream message, checked without stopping the test.
std::optional<StreamItem> NextItem(RawLink& Link) {
  const std::optional<std::string> header = Link.Read(protocol::kHeaderSize);
  if (!header) return std::nullopt;
  const auto* raw = reinterpret_cast<const std::uint8_t*>(header->data());
  const std::int32_t kind = protocol::GetInt32(raw);
  const std::int32_t length = protocol::GetInt32(raw + 4);
  const std::optional<std::string> payload = Link.Read(static_cast<std::size_t>(length));
  if (!payload) return std::nullopt;
  StreamItem item;
  if (kind == protocol::kKindStreamMissed) {
    item.Missed = true;
    item.Count = protocol::GetInt32(reinterpret_cast<const std::uint8_t*>(payload->data()));
  } else {
    EXPECT_EQ(kind, protocol::kKindStreamMessage);
    TQuillmarMessage msg;
    msg.SetAsTransportPacket(*payload);
    item.Text = msg.MsgText();
  }
  return item;
}

class QMDispatcherViewerStreamTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> Args) {
    dispatcher = std::make_unique<DispatcherHarness>(folder.Path(), std::move(Args),
                                                     ChildProcess::TOutput::Discard);
    ASSERT_TRUE(dispatcher->Ready());
  }
  RawLink Subscriber() {
    RawLink link = RawLink::Local(dispatcher->SocketPath());
    // Subscribes with the current stream version and expects it to be accepted with 1.
    EXPECT_EQ(link.RoundTrip(protocol::kKindSubscribe, Version(protocol::kStreamVersion)), 1);
    return link;
  }
  void SendAll(RawLink& Sender, const std::vector<std::string>& Texts) {
    for (const std::string& text : Texts) {
      ASSERT_EQ(Sender.RoundTrip(protocol::kKindPlain, Packet(text)), 1) << text;
    }
  }
  // Stops early when the stream ends, so the result can be shorter than N. A missed frame is shown
  // as "missed" with its count.
  std::vector<std::string> Texts(RawLink& Viewer, std::size_t N) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < N; ++i) {
      const std::optional<StreamItem> item = NextItem(Viewer);
      if (!item) break;
      texts.push_back(item->Missed ? "missed " + std::to_string(item->Count) : item->Text);
    }
    return texts;
  }

  ScratchFolder folder;
  std::unique_ptr<DispatcherHarness> dispatcher;
};

TEST_F(QMDispatcherViewerStreamTest, ViewersGetTheBacklogThenLiveMessagesAndNeverFileOnlyOnes) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  RawLink sender = RawLink::Local(dispatcher->SocketPath());
  const std::string file = folder.Path() + "/only.qlog.jsonl";
  // Registers F1 to a file only, so the message sent under F1 must never appear in a viewer's
  // backlog or live stream.
  ASSERT_EQ(sender.RoundTrip(protocol::kKindPlain,
                             Packet("File[Path=" + file + "]", qmmRegisterDestination,
                                    "F1")),
            1);
  ASSERT_NO_FATAL_FAILURE(SendAll(sender, {"one", "two"}));
  ASSERT_EQ(sender.RoundTrip(protocol::kKindPlain, Packet("to the file", qmmInfo, "F1")), 1);
  ASSERT_NO_FATAL_FAILURE(SendAll(sender, {"three"}));

  RawLink first = Subscriber();
  RawLink second = Subscriber();
  // The first subscriber reads the backlog before "four" is sent, the second only after, and both
  // see the same sequence.
  EXPECT_EQ(Texts(first, 3), (std::vector<std::string>{"one", "two", "three"}));
  ASSERT_NO_FATAL_FAILURE(SendAll(sender, {"four"}));
  EXPECT_EQ(Texts(first, 1), (std::vector<std::string>{"four"}));
  EXPECT_EQ(Texts(second, 4), (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST_F(QMDispatcherViewerStreamTest, ALateViewerGetsOnlyTheLastMessagesTheBacklogKeeps) {
  // A backlog of 3 keeps only c, d and e of the five sent, and f follows live.
  ASSERT_NO_FATAL_FAILURE(Start({"--viewer-backlog", "3"}));
  RawLink sender = RawLink::Local(dispatcher->SocketPath());
  ASSERT_NO_FATAL_FAILURE(SendAll(sender, {"a", "b", "c", "d", "e"}));
  RawLink viewer = Subscriber();
  ASSERT_NO_FATAL_FAILURE(SendAll(sender, {"f"}));
  EXPECT_EQ(Texts(viewer, 4), (std::vector<std::string>{"c", "d", "e", "f"}));
}

TEST_F(QMDispatcherViewerStreamTest, AViewerThatDoesNotReadIsToldWhatItMissedAndSendersGoOn) {
  ASSERT_NO_FATAL_FAILURE(Start({"--viewer-backlog", "50"}));
  RawLink viewer = Subscriber();
  RawLink sender = RawLink::Local(dispatcher->SocketPath());
  // Far more than the socket buffers hold, so the viewer falls behind the backlog.
  constexpr int kSent = 3000;
  const std::string filler(2000, 'x');
  // Every send must still get 1 while the viewer reads nothing.
  for (int i = 0; i < kSent; ++i) {
    ASSERT_EQ(sender.RoundTrip(protocol::kKindPlain, Packet(std::to_string(i) + filler)), 1) << i;
  }
  std::int64_t missed = 0, shown = 0;
  std::string last;
  // Reading stops once missed counts and shown texts cover all 3000, and the last one shown must
  // be the final message.
  while (missed + shown < kSent) {
    const std::optional<StreamItem> item = NextItem(viewer);
    ASSERT_TRUE(item) << "after " << shown << " shown and " << missed << " missed";
    if (item->Missed) {
      EXPECT_GT(item->Count, 0);
      missed += item->Count;
    } else {
      ++shown;
      last = item->Text;
    }
  }
  EXPECT_GT(missed, 0);
  EXPECT_EQ(missed + shown, kSent);
  EXPECT_EQ(last, std::to_string(kSent - 1) + filler);
}

TEST_F(QMDispatcherViewerStreamTest, MalformedSubscriptionsAreRefusedAndTheLinkStillSends) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  struct Case {
    const char* Name;
    bool Tcp;
    std::string Payload;
    bool RegisterFirst;
  };
  const Case kCases[] = {
      {"empty", false, "", false},
      {"short", false, "\x00\x00\x01", false},
      {"long", false, Version(1) + "x", false},
      {"unknown version", false, Version(2), false},
      {"negative version", false, Version(-1), false},
      {"over TCP", true, Version(1), false},
      {"after registering", false, Version(1), true},
  };
  // Each case uses a fresh link: the refused subscription gets 0, and the same link must still be
  // accepted as a sender afterwards.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    RawLink link = c.Tcp ? RawLink::Tcp(dispatcher->Port())
                         : RawLink::Local(dispatcher->SocketPath());
    if (c.RegisterFirst) {
      ASSERT_EQ(link.RoundTrip(protocol::kKindPlain,
                               Packet("Viewer", qmmRegisterDestination, "R1")), 1);
    }
    EXPECT_EQ(link.RoundTrip(protocol::kKindSubscribe, c.Payload), 0);
    EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(c.Name)), 1);
  }
  // A message can be neither taken for a subscription nor the other way round.
  RawLink viewer = Subscriber();
  // The backlog holds the seven case names, first "empty", which shows every case's message was
  // taken as a message.
  const std::vector<std::string> texts = Texts(viewer, 7);
  EXPECT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts.front(), "empty");
}

TEST_F(QMDispatcherViewerStreamTest, ViewersThatLeaveOrFloodAreDroppedWithoutHarm) {
  ASSERT_NO_FATAL_FAILURE(Start({"--max-viewers", "2"}));
  {
    // This subscriber leaves at once when its scope ends, which has to free its slot under the
    // limit of two.
    RawLink gone = Subscriber();
  }
  RawLink chatty = Subscriber();
  ASSERT_TRUE(chatty.Send(std::string(100000, 'z')));  // a viewer's words are dropped
  RawLink second = Subscriber();
  // The third subscription is answered with 1 and then closed, because chatty and second already
  // fill the two slots.
  RawLink third = RawLink::Local(dispatcher->SocketPath());
  ASSERT_EQ(third.RoundTrip(protocol::kKindSubscribe, Version(protocol::kStreamVersion)), 1);
  EXPECT_TRUE(third.ClosedByPeer());  // over the viewer limit
  RawLink sender = RawLink::Local(dispatcher->SocketPath());
  ASSERT_NO_FATAL_FAILURE(SendAll(sender, {"still here"}));
  EXPECT_EQ(Texts(second, 1), (std::vector<std::string>{"still here"}));
  // The chatty viewer still receives live messages after sending its 100000 bytes.
  EXPECT_EQ(Texts(chatty, 1), (std::vector<std::string>{"still here"}));
}

}  // namespace
}  // namespace quillmar::test
