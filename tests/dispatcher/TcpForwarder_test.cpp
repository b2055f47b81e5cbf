// The TCP outlet against a recording fake dispatcher: what the remote reads
// is what the sender sent, under the outlet's own DispatchID, whichever way
// each frame was made.
#include <gtest/gtest.h>
#include <quillmar/QuillmarProtocol.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TcpForwarder.h"
#include "support/FakeDispatcher.h"

namespace quillmar::dispatcher {
namespace {

constexpr std::string_view kSenderID = "6F9619FF-8B86-4011-B42D-00CF4FC964FF";

std::string LoggerPacket(std::string_view Text, std::int32_t Day) {
  TQuillmarMessage msg;
  msg.SetMsgType(qmmWarning);
  msg.SetDispatchID(kSenderID);
  msg.SetMsgText(Text);
  msg.SetTimeStamp({1000, Day});
  msg.SetProcessID(4242);
  msg.SetThreadName("main");
  msg.SetAppName("Orders");
  msg.SetComputerName("box");
  return msg.AsTransportPacket();
}

// What the remote should read for Packet: the same, naming DispatchID.
std::string Renamed(std::string Packet, std::string_view DispatchID) {
  return Packet.replace(Packet.find(kSenderID), kSenderID.size(), DispatchID);
}

// Hands Packet to Outlet as the loop would.
void Hand(TTcpForwarder& Outlet, const std::string& Packet) {
  TQuillmarMessage msg;
  msg.SetAsTransportPacket(Packet);
  Outlet.Deliver(msg, Packet);
}

// Hands Packets to a TCP outlet to Fake, then closes it, which waits for the
// replies.
void Forward(test::FakeDispatcher& Fake, bool Compressed, const std::vector<std::string>& Packets) {
  TTcpForwarder outlet({"127.0.0.1", Fake.Port(), "File[Path=/tmp/forwarded.jsonl]", Compressed},
                       1000, nullptr);
  for (const std::string& packet : Packets) Hand(outlet, packet);
}

TEST(TcpForwarderTest, RemoteReadsEachPacketAsSentUnderTheOutletsDispatchID) {
  // A sender in another form: its DispatchID quoted, so its message is
  // encoded anew rather than forwarded as it came.
  const std::string foreign =
      "<BOM>\"DispatchID=" + std::string(kSenderID) +
      "\"|MsgType=1|\"MsgText=quoted id\"|TimeStamp=1000.738000<EOM>";
  const std::vector<std::string> packets = {LoggerPacket("first", 738000), foreign,
                                            LoggerPacket("a|b \"c\"\nd", 738000),
                                            LoggerPacket("last", 738000)};
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    test::FakeDispatcher fake(test::FakeDispatcher::Tcp);
    Forward(fake, compressed, packets);

    const std::vector<test::TReceivedFrame> frames = fake.Frames();
    ASSERT_EQ(frames.size(), 1 + packets.size());
    ASSERT_EQ(frames[0].Message.MsgType(), qmmRegisterDestination);
    const std::string ours = frames[0].Message.DispatchID();
    EXPECT_NE(ours, kSenderID);
    for (std::size_t i = 1; i < frames.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(frames[i].Kind, compressed ? protocol::kKindCompressed : protocol::kKindPlain);
      EXPECT_EQ(frames[i].Message.DispatchID(), ours);
    }
    EXPECT_EQ(frames[1].Packet, Renamed(packets[0], ours));
    EXPECT_EQ(frames[2].Message.MsgType(), qmmWarning);
    EXPECT_EQ(frames[2].Message.MsgText(), "quoted id");
    EXPECT_EQ(frames[3].Packet, Renamed(packets[2], ours));
    EXPECT_EQ(frames[4].Packet, Renamed(packets[3], ours));
  }
}

TEST(TcpForwarderTest, MessagesDaysLaterGetTheNewDispatchIDTheConnectionRegisters) {
  test::FakeDispatcher fake(test::FakeDispatcher::Tcp);
  Forward(fake, false,
          {LoggerPacket("day one", 738000), LoggerPacket("day one again", 738000),
           LoggerPacket("days later", 738005), LoggerPacket("days later again", 738005)});

  const std::vector<test::TReceivedFrame> frames = fake.Frames();
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[0].Message.MsgType(), qmmRegisterDestination);
  EXPECT_EQ(frames[1].Message.DispatchID(), frames[0].Message.DispatchID());
  EXPECT_EQ(frames[2].Message.DispatchID(), frames[0].Message.DispatchID());
  EXPECT_EQ(frames[3].Message.MsgType(), qmmRegisterDestination);
  EXPECT_NE(frames[3].Message.DispatchID(), frames[0].Message.DispatchID());
  EXPECT_EQ(frames[4].Message.DispatchID(), frames[3].Message.DispatchID());
  EXPECT_EQ(frames[5].Packet, Renamed(LoggerPacket("days later again", 738005),
                                      frames[3].Message.DispatchID()));
}

// The outlet gathers a trickle for a moment and sends bursts in runs as
// long as its window: whichever way the messages came, and however soon the
// outlet closes after the last, each arrives once and in order.
TEST(TcpForwarderTest, TricklesAndBurstsArriveOnceInOrderWhenTheOutletCloses) {
  struct Case {
    const char* Name;
    int Count;
    std::size_t Capacity;  // the window is half of it
    std::chrono::microseconds Pause;  // between two messages
  };
  const Case kCases[] = {
      {"trickle, closed while gathering", 40, 1000, std::chrono::microseconds(300)},
      {"burst beyond a batch and the window", 600, 700, std::chrono::microseconds(0)},
      {"burst of one batch, twice the window", 250, 300, std::chrono::microseconds(0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    test::FakeDispatcher fake(test::FakeDispatcher::Tcp);
    std::string reported;  // what the outlet told the operator, a loss among it
    {
      TTcpForwarder outlet({"127.0.0.1", fake.Port(), "File[Path=/tmp/forwarded.jsonl]", false},
                           c.Capacity,
                           [&](std::string_view Line) { reported.append(Line).append("\n"); });
      for (int i = 0; i < c.Count; ++i) {
        Hand(outlet, LoggerPacket("m" + std::to_string(i), 738000));
        if (c.Pause.count() > 0) std::this_thread::sleep_for(c.Pause);
      }
    }
    std::vector<std::string> texts;
    for (const auto& m : fake.Messages())
      if (m.MsgType() != qmmRegisterDestination) texts.push_back(m.MsgText());
    EXPECT_EQ(reported.find("lost"), std::string::npos) << reported;
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(c.Count));
    for (int i = 0; i < c.Count; ++i) EXPECT_EQ(texts[i], "m" + std::to_string(i));
  }
}

// What the remote answered no longer counts against the queue, even when no
// more messages came to fill the window: a second burst as large as the
// queue fits whole.
TEST(TcpForwarderTest, AnsweredMessagesFreeTheQueueForTheNextBurst) {
  constexpr int kCapacity = 20;
  test::FakeDispatcher fake(test::FakeDispatcher::Tcp);
  std::string reported;
  {
    TTcpForwarder outlet({"127.0.0.1", fake.Port(), "File[Path=/tmp/forwarded.jsonl]", false},
                         kCapacity,
                         [&](std::string_view Line) { reported.append(Line).append("\n"); });
    const auto burst = [&](const char* Name, int Count) {
      for (int i = 0; i < Count; ++i) Hand(outlet, LoggerPacket(Name + std::to_string(i), 738000));
    };
    burst("first ", kCapacity / 2);  // as many as the window
    for (int i = 0; i < 500 && fake.Messages().size() < 1 + kCapacity / 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(fake.Messages().size(), 1u + kCapacity / 2);
    // The fake answers as it reads; this gives the outlet time to read them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    burst("second ", kCapacity);
  }
  EXPECT_EQ(reported.find("lost"), std::string::npos) << reported;
  EXPECT_EQ(fake.Messages().size(), 1u + kCapacity / 2 + kCapacity);
}

}  // namespace
}  // namespace quillmar::dispatcher
