// The transports' system calls replaced through the seam: partial writes and
// reads, EINTR, EPIPE, and a peer that dies in the middle of a frame. The
// link itself is a real loopback socket to the recording fake dispatcher.
#include "platform/posix/QuillmarSysCalls.h"

#include "support/FakeDispatcher.h"
#include "support/TransportProbe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quillmar {
namespace {

using namespace std::chrono_literals;
using test::FakeDispatcher;
using test::TcpProbe;

// No limit; a budget set to this is never counted down.
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// What the replaced calls do. Only the test's own thread makes these calls
// (the fake dispatcher calls the system directly).
struct Script {
  bool interrupt = false;             // every other send, recv and poll fails with EINTR
  // Every send fails with EINTR, whatever the tick.
  bool interrupt_sends_always = false;
  std::size_t max_send = kUnlimited;  // bytes one send may take
  // bytes one recv may return.
  std::size_t max_recv = kUnlimited;
  std::size_t send_budget = kUnlimited;  // then one send fails with send_errno
  // errno for the one send that fails when send_budget reaches zero.
  int send_errno = 0;
  std::size_t recv_budget = kUnlimited;  // then one recv reports end of stream
  // Calls counted so the tests can tell how many links were tried or closed.
  int connects = 0;
  int closes = 0;
  std::vector<std::size_t> send_sizes;  // what each send was asked to write
  // Shared by send, recv and poll, so the interruptions alternate across all three calls rather
  // than per call.
  int tick = 0;
  std::string refused_port;      // resolve this port first, ahead of the real one
  addrinfo* refused_tail = nullptr;  // where the two resolved lists were joined
};
// The replacement calls are plain functions, so their settings and counts live in these globals.
Script script;
// The unreplaced calls, which the scripted ones pass through to.
detail::SysCalls real;

// With interrupt on, tick 1 passes, 2 fails, 3 passes, 4 fails, so every second scripted call
// fails.
bool Interrupt() { return script.interrupt && (++script.tick % 2 == 0); }

ssize_t ScriptedSend(int fd, const void* data, size_t size, int flags) {
  // Recorded before any failure, so sizes of interrupted and failed attempts are counted too.
  script.send_sizes.push_back(size);
  if (script.interrupt_sends_always || Interrupt()) return errno = EINTR, -1;
  // An empty budget fails exactly one send with send_errno and then lifts the limit, so the
  // following sends go through.
  if (script.send_budget == 0) {
    script.send_budget = kUnlimited;
    return errno = script.send_errno, -1;
  }
  // With max_send 7, a frame of several thousand bytes goes out at most seven bytes per call.
  size = std::min({size, script.max_send, script.send_budget});
  const ssize_t n = real.send(fd, data, size, flags);
  // Only bytes really written count down the budget; with a budget of half a frame, the send after
  // that half is written fails.
  if (n > 0 && script.send_budget != kUnlimited) script.send_budget -= static_cast<std::size_t>(n);
  return n;
}

ssize_t ScriptedRecv(int fd, void* data, size_t size, int flags) {
  if (Interrupt()) return errno = EINTR, -1;
  // Like the send budget: one recv reports end of stream and then the limit is lifted.
  if (script.recv_budget == 0) {
    script.recv_budget = kUnlimited;
    return 0;
  }
  // With max_recv 1 a reply arrives one byte per call.
  size = std::min({size, script.max_recv, script.recv_budget});
  const ssize_t n = real.recv(fd, data, size, flags);
  if (n > 0 && script.recv_budget != kUnlimited) script.recv_budget -= static_cast<std::size_t>(n);
  return n;
}

int ScriptedPoll(pollfd* fds, nfds_t count, int timeout) {
  if (Interrupt()) return errno = EINTR, -1;
  return real.poll(fds, count, timeout);
}

int ScriptedConnect(int fd, const sockaddr* address, socklen_t length) {
  ++script.connects;
  return real.connect(fd, address, length);
}

int ScriptedClose(int fd) {
  ++script.closes;
  return real.close(fd);
}

// With refused_port set, the refusing port's addresses are put first and the real ones chained
// after them, so connect has to move past a refusal.
int ScriptedGetAddrInfo(const char* host, const char* service, const addrinfo* hints,
                        addrinfo** result) {
  if (script.refused_port.empty()) return real.getaddrinfo(host, service, hints, result);
  addrinfo* refused = nullptr;
  addrinfo* good = nullptr;
  if (real.getaddrinfo(host, script.refused_port.c_str(), hints, &refused) != 0) return EAI_FAIL;
  // If the second lookup fails, the first list is freed before reporting failure.
  if (real.getaddrinfo(host, service, hints, &good) != 0) return real.freeaddrinfo(refused), EAI_FAIL;
  script.refused_tail = refused;
  while (script.refused_tail->ai_next != nullptr) script.refused_tail = script.refused_tail->ai_next;
  script.refused_tail->ai_next = good;
  *result = refused;
  return 0;
}

// Splits the joined list back at refused_tail, so each half is freed as the list its own lookup
// returned.
void ScriptedFreeAddrInfo(addrinfo* list) {
  if (script.refused_tail != nullptr) {
    addrinfo* good = script.refused_tail->ai_next;
    script.refused_tail->ai_next = nullptr;
    script.refused_tail = nullptr;
    real.freeaddrinfo(good);
  }
  real.freeaddrinfo(list);
}

// Installs the scripted calls for the lifetime of each test and puts the previous set back in the
// destructor.
class SysCallSeamTest : public ::testing::Test {
 protected:
  SysCallSeamTest() : fake_(FakeDispatcher::Tcp), connection_("127.0.0.1", fake_.Port()) {
    // The script is global, so it is reset for each test.
    script = Script{};
    real = detail::RealSysCalls();
    // Starts from the real set, so calls not replaced here keep working.
    detail::SysCalls calls = real;
    calls.connect = &ScriptedConnect;
    calls.send = &ScriptedSend;
    calls.recv = &ScriptedRecv;
    calls.poll = &ScriptedPoll;
    calls.close = &ScriptedClose;
    calls.getaddrinfo = &ScriptedGetAddrInfo;
    calls.freeaddrinfo = &ScriptedFreeAddrInfo;
    previous_ = detail::SetSysCalls(calls);
  }
  ~SysCallSeamTest() override { detail::SetSysCalls(previous_); }

  static TQuillmarMessage Message(std::string_view Text, std::size_t DetailBytes = 0) {
    TQuillmarMessage msg;
    msg.SetMsgText(Text);
    msg.SetDetails(std::string(DetailBytes, 'x'));
    return msg;
  }
  // A frame is an 8-byte header followed by the transport packet.
  static std::size_t FrameSize(const TQuillmarMessage& Msg) { return 8 + Msg.AsTransportPacket().size(); }

  FakeDispatcher fake_;
  TcpProbe connection_;
  detail::SysCalls previous_{};
};

TEST_F(SysCallSeamTest, PartialWritesReadsAndInterruptionsStillCarryAnIntactFrame) {
  script.interrupt = true;
  script.max_send = 7;
  script.max_recv = 1;
  fake_.SetReply(0x01020304);
  const TQuillmarMessage msg = Message("in pieces", 3000);

  EXPECT_EQ(connection_.Send(msg), 0x01020304);
  // At seven bytes per send at most, the frame needs more than FrameSize/7 send calls, and the
  // EINTR failures add more.
  EXPECT_GT(script.send_sizes.size(), FrameSize(msg) / 7);
  ASSERT_TRUE(fake_.WaitForMessages(1));
  // Despite the pieces, the fake decoded exactly the message that was sent.
  EXPECT_EQ(fake_.Messages().at(0), msg);
}

TEST_F(SysCallSeamTest, EachFrameGoesToTheKernelInOneSend) {
  const TQuillmarMessage plain = Message("plain", 100);
  const TQuillmarMessage packed = Message("packed", 5000);
  EXPECT_EQ(connection_.Send(plain), 1);
  connection_.SetMessageFormat(mfCompressed);
  EXPECT_EQ(connection_.Send(packed), 1);

  ASSERT_TRUE(fake_.WaitForMessages(2));
  const auto frames = fake_.Frames();
  // A compressed frame's size is taken from the payload the fake received, as it depends on the
  // compressor's output.
  EXPECT_THAT(script.send_sizes, ::testing::ElementsAre(FrameSize(plain), 8 + frames[1].Payload.size()));
}

// A stopped fake's port refuses, so the first resolved address fails and the second is reached:
// two connects.
TEST_F(SysCallSeamTest, EveryResolvedAddressIsTriedInTurn) {
  FakeDispatcher nobody(FakeDispatcher::Tcp);
  nobody.Stop();  // its port now refuses
  script.refused_port = std::to_string(nobody.Port());
  EXPECT_EQ(connection_.Send(Message("second address")), 1);
  EXPECT_EQ(script.connects, 2);
}

// The first send fails at once with EPIPE: Send gives 0 and the socket is closed; the next message
// reconnects, and "lost" never arrives.
TEST_F(SysCallSeamTest, BrokenPipeGivesZeroAndTheNextMessageConnectsAgain) {
  script.send_budget = 0;
  script.send_errno = EPIPE;
  EXPECT_EQ(connection_.Send(Message("lost")), 0);
  EXPECT_EQ(script.closes, 1);

  EXPECT_EQ(connection_.Send(Message("delivered")), 1);
  EXPECT_EQ(script.connects, 2);
  EXPECT_THAT(fake_.Messages(), ::testing::ElementsAre(test::IsMessage(qmmInfo, "delivered")));
}

TEST_F(SysCallSeamTest, PeerDyingMidFrameLeavesNoHalfFrameBehind) {
  const TQuillmarMessage first = Message("cut", 2000);
  // Half the first frame is written before the send fails with ECONNRESET.
  script.send_budget = FrameSize(first) / 2;
  script.send_errno = ECONNRESET;
  EXPECT_EQ(connection_.Send(first), 0);

  // The half frame went out on a link that is now closed, so it cannot run
  // into the next frame.
  const TQuillmarMessage second = Message("whole", 2000);
  EXPECT_EQ(connection_.Send(second), 1);
  ASSERT_TRUE(fake_.WaitForMessages(1));
  EXPECT_THAT(fake_.Messages(), ::testing::ElementsAre(second));
  // One link for the cut frame and a new one for the whole frame.
  EXPECT_EQ(fake_.LinksAccepted(), 2);
}

TEST_F(SysCallSeamTest, ReplyCutShortGivesZeroAndANewLink) {
  // Only two bytes of the reply get through before the stream ends.
  script.recv_budget = 2;
  EXPECT_EQ(connection_.Send(Message("half a reply")), 0);
  EXPECT_EQ(connection_.Send(Message("full reply")), 1);
  EXPECT_EQ(script.connects, 2);
}

// Every send fails with EINTR, so the send gives up once the 100 ms reply time-out runs out, and
// returns 0.
TEST_F(SysCallSeamTest, EndlessInterruptionsEndAtTheReplyTimeout) {
  script.interrupt_sends_always = true;
  connection_.SetReplyTimeout(100ms);
  EXPECT_EQ(connection_.Send(Message("never written")), 0);
  script.interrupt_sends_always = false;
  connection_.SetReplyTimeout(10s);
  EXPECT_EQ(connection_.Send(Message("written")), 1);
}

}  // namespace
}  // namespace quillmar
