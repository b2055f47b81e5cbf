// The real QMDispatcher under load a client could impose on purpose: links
// held open, frames that never finish, registration floods, a viewer nobody
// reads and messages of many megabytes. Each time a good client must still
// be served.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quillmar/QuillmarMessage.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/DispatcherHarness.h"

namespace quillmar::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The app name is set on every packet, so messages from these tests carry it.
std::string Packet(std::int32_t Type, std::string_view DispatchID, std::string_view Text) {
  TQuillmarMessage msg;
  msg.SetMsgType(Type);
  msg.SetDispatchID(DispatchID);
  msg.SetMsgText(Text);
  msg.SetAppName("QMDispatcherLimitsTest");
  return msg.AsTransportPacket();
}

// Wraps an Info packet in a plain frame, ready to send raw, for example many at once in one batch.
std::string MessageFrame(std::string_view Text, std::string_view DispatchID = "") {
  return Frame(protocol::kKindPlain, Packet(qmmInfo, DispatchID, Text));
}

// Reads a whole file into a string; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

enum class Via { Local, Tcp };

// Start asserts readiness inside a helper, so each test calls it under ASSERT_NO_FATAL_FAILURE to
// stop at a failed start.
class QMDispatcherLimitsTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> Args) {
    dispatcher = std::make_unique<DispatcherHarness>(folder.Path(), std::move(Args));
    ASSERT_TRUE(dispatcher->Ready()) << dispatcher->Reports();
  }
  RawLink Link(Via Transport) {
    return Transport == Via::Tcp ? RawLink::Tcp(dispatcher->Port())
                                 : RawLink::Local(dispatcher->SocketPath());
  }
  // A fresh link is opened on each call, so being served also proves that listener had a free
  // slot.
  bool Served(Via Transport, std::string_view Text) {
    RawLink good = Link(Transport);
    return good.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "", Text)) == 1;
  }

  ScratchFolder folder;
  std::unique_ptr<DispatcherHarness> dispatcher;
};

// ---------------------------------------------------------------------------
// Links

TEST_F(QMDispatcherLimitsTest, EachListenerHasItsOwnLimitAndAFullOneLocksNobodyElseOut) {
  ASSERT_NO_FATAL_FAILURE(
      Start({"--max-tcp-links", "6", "--max-local-links", "4", "--idle-timeout", "0"}));
  struct Case {
    const char* Name;
    Via Full;
    std::size_t Limit;
    Via Other;
  };
  const Case kCases[] = {{"TCP full", Via::Tcp, 6, Via::Local},
                         {"local full", Via::Local, 4, Via::Tcp}};
  // The idle vector lives only for one iteration, so every held link is released before the next
  // case fills the other listener.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::vector<RawLink> idle;
    for (std::size_t i = 0; i < c.Limit; ++i) idle.push_back(Link(c.Full));
    EXPECT_TRUE(Served(c.Other, "other side still served"));
    RawLink refused = Link(c.Full);
    EXPECT_TRUE(refused.ClosedByPeer());
    idle.pop_back();  // room again once one ends
    // The round trip on the other side gives the dispatcher a chance to handle the closed link
    // before the full side is tried again.
    EXPECT_TRUE(Served(c.Other, "sync"));
    EXPECT_TRUE(Served(c.Full, "served again"));
  }
  EXPECT_TRUE(dispatcher->WaitForReport("TCP links at their limit of 6"));
}

TEST_F(QMDispatcherLimitsTest, SilentLinkIsClosedAfterTheIdleTimeoutAndItsRoomReused) {
  // Two TCP links fill the limit. The third is refused, and the two silent ones must then be
  // closed by the one-second idle timeout, which frees room for a new link.
  ASSERT_NO_FATAL_FAILURE(Start({"--max-tcp-links", "2", "--idle-timeout", "1"}));
  RawLink first = Link(Via::Tcp);
  RawLink second = Link(Via::Tcp);
  EXPECT_TRUE(Link(Via::Tcp).ClosedByPeer());  // full
  EXPECT_TRUE(Served(Via::Local, "served while TCP is full"));
  EXPECT_TRUE(first.ClosedByPeer());
  EXPECT_TRUE(second.ClosedByPeer());
  EXPECT_TRUE(Served(Via::Tcp, "room again"));
}

TEST_F(QMDispatcherLimitsTest, FrameTrickledForeverEndsItsLinkAfterTheFrameTimeout) {
  ASSERT_NO_FATAL_FAILURE(Start({"--frame-timeout", "1", "--idle-timeout", "0"}));
  RawLink slow = Link(Via::Tcp);
  // The header announces 4000 payload bytes. At most 20 single bytes follow, one every 100 ms,
  // which is about 2 s, past the one-second frame timeout. The loop ends early once a send fails.
  ASSERT_TRUE(slow.Send(Header(protocol::kKindPlain, 4000)));
  // A byte every 100 ms is never silent, but the frame never completes.
  for (int i = 0; i < 20 && slow.Send("x"); ++i) {
    EXPECT_TRUE(Served(Via::Local, "served beside a trickling link"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(slow.ClosedByPeer());
  EXPECT_TRUE(dispatcher->WaitForReport("past --frame-timeout"));
}

// ---------------------------------------------------------------------------
// Registrations

TEST_F(QMDispatcherLimitsTest, RegistrationFloodIsCappedPerLinkAndReportedOnce) {
  // Registrations FLOOD-0 to FLOOD-49 are accepted and the last 30 get 0. FLOOD-50 is the first
  // refusal, which the report names. Equal first and last positions of "refused" mean the report
  // appears at most once.
  ASSERT_NO_FATAL_FAILURE(Start({"--max-registrations", "50"}));
  RawLink flood = Link(Via::Tcp);
  int accepted = 0;
  for (int i = 0; i < 80; ++i) {
    const std::string id = "FLOOD-" + std::to_string(i);
    const auto reply =
        flood.RoundTrip(protocol::kKindPlain, Packet(qmmRegisterDestination, id, "Viewer"));
    ASSERT_TRUE(reply.has_value());
    accepted += *reply;
  }
  EXPECT_EQ(accepted, 50);
  // The flood costs other senders nothing.
  RawLink other = Link(Via::Local);
  EXPECT_EQ(other.RoundTrip(protocol::kKindPlain, Packet(qmmRegisterDestination, "MINE", "Viewer")),
            1);
  ASSERT_TRUE(dispatcher->WaitForReport("registration FLOOD-50"));
  const std::string reports = dispatcher->Reports();
  EXPECT_EQ(reports.find("refused"), reports.rfind("refused")) << reports;
}

TEST_F(QMDispatcherLimitsTest, RegistrationEndsWithTheLinkThatMadeIt) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  const std::string file = folder.Path() + "/routed.jsonl";
  RawLink sender = Link(Via::Local);
  {
    // The owner's TCP link registers the file route; a message sent over another link is routed to
    // it while the owner lives.
    RawLink owner = Link(Via::Tcp);
    ASSERT_EQ(owner.RoundTrip(protocol::kKindPlain,
                              Packet(qmmRegisterDestination, "ID-X", "File[Path=" + file + "]")),
              1);
    EXPECT_EQ(sender.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "ID-X", "while owned")), 1);
    // Only the owner may withdraw it.
    EXPECT_EQ(sender.RoundTrip(protocol::kKindPlain, Packet(qmmUnregisterDestination, "ID-X", "")),
              1);
    EXPECT_EQ(sender.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "ID-X", "still owned")), 1);
  }
  // A round trip over TCP after the owner's link is destroyed lets the dispatcher drop the
  // registration before the next send.
  EXPECT_TRUE(Served(Via::Tcp, "after the owner left"));
  EXPECT_EQ(sender.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "ID-X", "owner gone")), 1);
  // "owner gone" reaching the viewer shows it fell back to the viewer once the route ended, and
  // the file must hold only the two earlier texts.
  ASSERT_TRUE(dispatcher->WaitForViewer("Info: owner gone\n"));
  std::string lines;
  for (const std::string& line : WaitForLines(file, 2)) lines += line + "\n";
  EXPECT_THAT(lines, HasSubstr("while owned"));
  EXPECT_THAT(lines, HasSubstr("still owned"));
  EXPECT_THAT(lines, Not(HasSubstr("owner gone")));
}

// ---------------------------------------------------------------------------
// Frame memory

TEST_F(QMDispatcherLimitsTest, IncompleteFramesStayWithinTheirBoundByDroppingTheOldest) {
  ASSERT_NO_FATAL_FAILURE(
      Start({"--max-payload", "1M", "--max-buffered", "2M", "--frame-timeout", "0"}));
  RawLink tooBig = Link(Via::Tcp);
  // A header announcing 1 MiB plus one byte exceeds --max-payload, so it is answered with 0 and
  // the link is closed.
  ASSERT_TRUE(tooBig.Send(Header(protocol::kKindPlain, (1 << 20) + 1)));
  EXPECT_EQ(tooBig.Reply(), 0);
  EXPECT_TRUE(tooBig.ClosedByPeer());

  std::vector<RawLink> links;
  std::vector<std::string> frames;
  // Each frame announces over 900 KiB (921600 text bytes plus packet overhead), of which only the
  // first 100 KiB are sent. Two bookings fit under 2 MiB, the third does not, so the oldest link,
  // links[0], is dropped.
  for (int i = 0; i < 3; ++i) {  // 3 x 900 KiB booked is past 2 MiB
    links.push_back(Link(i % 2 ? Via::Local : Via::Tcp));
    frames.push_back(MessageFrame("big " + std::to_string(i) + std::string(900 << 10, 'b')));
    ASSERT_TRUE(links.back().Send(std::string_view(frames.back()).substr(0, 100 << 10)));
    EXPECT_TRUE(Served(Via::Local, "sync"));  // the dispatcher has read that piece
  }
  EXPECT_TRUE(links[0].ClosedByPeer());
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The remaining two links send the rest of their frames, and each must be accepted in full.
    ASSERT_TRUE(links[i].Send(std::string_view(frames[i]).substr(100 << 10)));
    EXPECT_EQ(links[i].Reply(), 1);
  }
  EXPECT_TRUE(dispatcher->WaitForReport("pass --max-buffered"));
}

// ---------------------------------------------------------------------------
// A viewer nobody reads

// QMDispatcher writing its viewer into a pipe that is never read, its
// reports into a file.
class UnreadViewerDispatcher {
 public:
  // Both pipe ends are close-on-exec, and the dup2 onto descriptor 1 clears that flag only for the
  // child's copy. The parent keeps both ends open and never reads the pipe. A failed spawn throws
  // nothing and is only recorded in FStarted.
  explicit UnreadViewerDispatcher(const std::string& Folder)
      : FSocketPath(Folder + "/dispatcher.sock"), FReportPath(Folder + "/reports.txt") {
    if (pipe2(FViewer, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    const int reports = open(FReportPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, FViewer[1], 1);
    posix_spawn_file_actions_adddup2(&actions, reports, 2);
    std::string program = QUILLMAR_DISPATCHER_BIN, socketOption = "--socket", tcp = "--no-tcp";
    // The argument strings are locals so that data() gives the mutable char pointers posix_spawn
    // takes.
    char* argv[] = {program.data(), socketOption.data(), FSocketPath.data(), tcp.data(), nullptr};
    FStarted = posix_spawn(&FPid, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(reports);
  }
  // The child is killed only if it started and Wait has not reaped it, so a pid that was already
  // reaped is never signalled.
  ~UnreadViewerDispatcher() {
    if (FStarted && !FReaped) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    close(FViewer[0]);
    close(FViewer[1]);
  }

  // Polls the reports file every 10 ms, 500 times, which is about 5 seconds.
  bool WaitForReport(std::string_view Needle) const {
    for (int i = 0; i < 500; ++i) {
      if (Reports().find(Needle) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string Reports() const { return ReadFile(FReportPath); }
  const std::string& SocketPath() const noexcept { return FSocketPath; }
  void Signal(int Sig) const { kill(FPid, Sig); }
  // The exit status, or -1 while still running after the bounded wait.
  int Wait(std::chrono::milliseconds Timeout) {
    // The loop polls without blocking every 10 ms. A death by signal is reported as 128 plus the
    // signal number, so SIGTERM gives 143.
    for (auto waited = std::chrono::milliseconds(0); waited <= Timeout;
         waited += std::chrono::milliseconds(10)) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FReaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  std::string FSocketPath;
  std::string FReportPath;
  int FViewer[2] = {-1, -1};
  pid_t FPid = -1;
  bool FStarted = false;
  bool FReaped = false;
};

TEST(QMDispatcherViewerTest, UnreadViewerNeitherBlocksTheLoopNorTheStopSignal) {
  ScratchFolder folder;
  UnreadViewerDispatcher dispatcher(folder.Path());
  ASSERT_TRUE(dispatcher.WaitForReport("listening on")) << dispatcher.Reports();
  // The 2000 frames go out in one send, and a missing reply counts as not accepted.
  constexpr int kMessages = 2000;  // 2 MB: past the pipe and the viewer's queue
  std::string batch;
  for (int i = 0; i < kMessages; ++i) batch += MessageFrame(std::string(1000, 'v'));
  RawLink flood = RawLink::Local(dispatcher.SocketPath());
  EXPECT_TRUE(flood.Send(batch));
  int accepted = 0;
  for (int i = 0; i < kMessages; ++i) accepted += flood.Reply().value_or(0);
  EXPECT_EQ(accepted, kMessages);
  RawLink good = RawLink::Local(dispatcher.SocketPath());
  EXPECT_EQ(good.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "", "still served")), 1);

  dispatcher.Signal(SIGTERM);
  // A clean exit within 3 s shows the stop signal is handled even while the viewer pipe is full.
  EXPECT_EQ(dispatcher.Wait(std::chrono::seconds(3)), 0);
  EXPECT_THAT(dispatcher.Reports(), HasSubstr("standard output was not read in time"));
}

// ---------------------------------------------------------------------------
// A big message

TEST_F(QMDispatcherLimitsTest, BigMessageDoesNotStallOtherLinks) {
  ASSERT_NO_FATAL_FAILURE(Start({"--max-payload", "64M", "--max-buffered", "128M"}));
  // Compressed, the frame arrives in one read: the work is all decoding.
  const std::string text = "huge" + std::string(60 << 20, 'h');
  const std::string big = Frame(protocol::kKindCompressed, Compress(Packet(qmmInfo, "", text)));
  RawLink bigLink = Link(Via::Tcp);
  RawLink good = Link(Via::Local);
  ASSERT_EQ(good.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "", "warm")), 1);

  std::atomic<bool> bigAnswered{false};
  std::optional<std::int32_t> bigReply;
  ASSERT_TRUE(bigLink.Send(big));
  // The waiter reads for up to 24 replies of 5 s each, and raises bigAnswered even if no reply
  // came.
  std::thread waiter([&] {
    // Sanitizer builds decode 60 MiB slowly: up to 2 minutes.
    for (int i = 0; i < 24 && !bigReply; ++i) bigReply = bigLink.Reply();  // 5 s each
    bigAnswered = true;
  });
  int servedMeanwhile = 0;
  // Only round trips finished before the big reply count, so at least five have to complete while
  // the big frame is being decoded.
  for (int i = 0; i < 1000000 && !bigAnswered; ++i) {
    if (good.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "", "meanwhile")) != 1) break;
    if (!bigAnswered) ++servedMeanwhile;
  }
  waiter.join();
  EXPECT_EQ(bigReply, 1);
  EXPECT_GE(servedMeanwhile, 5) << "the good client waited for the big message";
}

}  // namespace
}  // namespace quillmar::test
