// The local and TCP transports against the recording fake dispatcher, over
// real sockets: frames, payloads, replies, time-outs, broken links, and
// starting and ending a dispatcher process.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarProtocol.h>
#include <quillmar/QuillmarTransports.h>

#include "support/FakeDispatcher.h"
#include "support/TransportProbe.h"
#include "support/WiredLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, passed on to the spawned dispatcher by posix_spawn.
extern char** environ;

namespace quillmar {
namespace {

using namespace std::chrono_literals;
using test::FakeDispatcher;
using test::LocalProbe;
using test::TcpProbe;
using ::testing::ElementsAre;

// The Id goes into ProcessID, which the reply functions in these tests send back as the reply.
TQuillmarMessage MakeMessage(std::string_view Text, std::uint32_t Id = 0) {
  TQuillmarMessage msg;
  msg.SetMsgType(qmmNote);
  msg.SetMsgText(Text);
  msg.SetProcessID(Id);
  msg.SetAppName("TransportTest");
  msg.SetCategory("Net");
  return msg;
}

// Counts code points by skipping UTF-8 continuation bytes (top bits 10); for example "ü" is two
// bytes and counts once.
std::size_t CodePoints(std::string_view Utf8) {
  std::size_t n = 0;
  for (unsigned char c : Utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Polls Condition every 10 ms for at most Timeout.
template <class F>
bool Eventually(F Condition, std::chrono::milliseconds Timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + Timeout;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// waitpid(-1, WNOHANG) fails with ECHILD only when the process has no children left at all,
// neither running nor waiting to be reaped.
bool NoChildLeft() {
  int status = 0;
  return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Every case runs on both transports against a fake of the same kind. No
// dispatcher program is configured, so the local transport never starts one.
class TransportTest : public ::testing::TestWithParam<FakeDispatcher::TKind> {
 protected:
  // For the local kind, the dispatcher socket object is set up from the fake before the probe is
  // made; members are built in declared order and destroyed in reverse.
  TransportTest() : config_("Dispatcher=/nonexistent/QMDispatcher\n"), fake_(GetParam()) {
    if (GetParam() == FakeDispatcher::Local) {
      socket_.emplace(fake_);
      local_ = std::make_unique<LocalProbe>();
    } else {
      tcp_ = std::make_unique<TcpProbe>("127.0.0.1", fake_.Port());
    }
  }

  // Whichever probe this kind created, seen as the common connection type.
  TQuillmarConnection& Connection() {
    return local_ ? static_cast<TQuillmarConnection&>(*local_) : *tcp_;
  }
  std::int32_t Send(const TQuillmarMessage& Msg) { return local_ ? local_->Send(Msg) : tcp_->Send(Msg); }
  void SetReplyTimeout(std::chrono::milliseconds Value) {
    local_ ? local_->SetReplyTimeout(Value) : tcp_->SetReplyTimeout(Value);
  }
  // Another connection of the same kind to the fake.
  std::unique_ptr<TQuillmarConnection> NewConnection(std::chrono::milliseconds ReplyTimeout) {
    if (GetParam() == FakeDispatcher::Local) {
      auto local = std::make_unique<LocalProbe>();
      local->SetReplyTimeout(ReplyTimeout);
      return local;
    }
    auto tcp = std::make_unique<TcpProbe>("127.0.0.1", fake_.Port());
    tcp->SetReplyTimeout(ReplyTimeout);
    return tcp;
  }
  // Gives Logger a connection of its own to the fake.
  void Connect(TQuillmarLogger& Logger) {
    if (local_)
      Logger.ConnectUsingCopyData();
    else
      Logger.ConnectUsingTcp("127.0.0.1", fake_.Port());
  }
  // Sends Text for Logger's registration data through the fixture's connection.
  std::int32_t SendFor(TQuillmarLogger& Logger, std::string& DispatchID, TDateTime& Date,
                       std::string_view Text) {
    // Goes through the fixture's connection, so the frames carry Logger's DispatchID and
    // registration.
    TQuillmarMessage msg = MakeMessage(Text);
    return Connection().SendQuillmarMessage(Logger, DispatchID, Date, msg);
  }

  test::ScopedConfig config_;
  FakeDispatcher fake_;
  std::optional<test::ScopedDispatcherSocket> socket_;
  std::unique_ptr<LocalProbe> local_;
  std::unique_ptr<TcpProbe> tcp_;
};

TEST_P(TransportTest, PlainFrameCarriesTheUtf8PacketAndItsByteLength) {
  TQuillmarMessage msg = MakeMessage("Grüße aus Köln — 東京 ✓");
  msg.SetDetails("Zeile 1\r\nÄrger\r\n");
  const std::string packet = msg.AsTransportPacket();
  // Checks that the text has multi-byte characters, so a length counted in characters would differ
  // from the byte length.
  ASSERT_GT(packet.size(), CodePoints(packet));

  EXPECT_EQ(Send(msg), 1);

  ASSERT_TRUE(fake_.WaitForMessages(1));
  const auto frame = fake_.Frames().at(0);
  EXPECT_EQ(frame.Kind, protocol::kKindPlain);
  // The frame's length field is the packet's byte count.
  EXPECT_EQ(frame.Length, static_cast<std::int32_t>(packet.size()));
  EXPECT_EQ(frame.Payload, packet);
  ASSERT_TRUE(frame.Decoded);
  EXPECT_EQ(frame.Message, msg);
}

TEST_P(TransportTest, CompressedPayloadIsOneZlibStreamOfThePlainPacket) {
  Connection().SetMessageFormat(mfCompressed);
  // Several messages on one connection: its compressor is reused.
  std::vector<TQuillmarMessage> sent{MakeMessage("first"), MakeMessage("zweite — ü"),
                                     MakeMessage("third")};
  // A long run of one letter compresses well; the final check wants that payload under 1000 bytes.
  sent[2].SetDetails(std::string(20000, 'x') + "end\r\n");
  for (const auto& msg : sent) EXPECT_EQ(Send(msg), 1);

  ASSERT_TRUE(fake_.WaitForMessages(sent.size()));
  const auto frames = fake_.Frames();
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& frame = frames.at(i);
    EXPECT_EQ(frame.Kind, protocol::kKindCompressed);
    ASSERT_GE(frame.Payload.size(), 2u);
    // RFC 1950 header of deflate with a 32 KiB window at the default level.
    EXPECT_EQ(static_cast<unsigned char>(frame.Payload[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(frame.Payload[1]), 0x9C);
    // Inflating each payload must give the plain packet of the same message.
    EXPECT_EQ(test::InflateZlib(frame.Payload), sent[i].AsTransportPacket());
    EXPECT_EQ(frame.Message, sent[i]);
  }
  EXPECT_LT(frames[2].Payload.size(), 1000u);
}

TEST_P(TransportTest, ReplyIsReturnedAsAWholeOnOneLink) {
  // Replies include large, negative and zero values; each must come back whole, for example 65536,
  // which does not fit in two bytes.
  for (const std::int32_t reply : {1, 256, 65536, -1, 0, 7}) {
    fake_.SetReply(reply);
    EXPECT_EQ(Send(MakeMessage("reply")), reply);
  }
  EXPECT_EQ(fake_.LinksAccepted(), 1);  // a refusal (0) does not break the link
}

TEST_P(TransportTest, LateReplyIsNeverTakenForTheAnswerToTheNextFrame) {
  // The reply is the message's ProcessID, so a reply meant for another frame would show as the
  // wrong number.
  fake_.SetReplyFunc([](const test::TReceivedFrame& f) {
    return static_cast<std::int32_t>(f.Message.ProcessID());
  });
  SetReplyTimeout(200ms);
  fake_.SetNeverAnswer(true);
  // The unanswered send runs out its 200 ms and gives 0.
  EXPECT_EQ(Send(MakeMessage("unanswered", 11)), 0);
  // The link is closed at the time-out, not when the next frame comes.
  EXPECT_TRUE(Eventually([&] { return fake_.OpenLinks() == 0; }));

  SetReplyTimeout(10s);
  fake_.SetNeverAnswer(false);  // the withheld 11 now goes out on the old link
  // The answer is 22, not the withheld 11, because this frame goes out on a new link.
  EXPECT_EQ(Send(MakeMessage("second", 22)), 22);
  EXPECT_EQ(Send(MakeMessage("third", 33)), 33);
  // All three frames reached the fake: the first on link 1, the other two on link 2.
  EXPECT_EQ(fake_.FrameCount(), 3u);
  EXPECT_EQ(fake_.LinksAccepted(), 2);
}

TEST_P(TransportTest, DispatcherDyingMidFrameGivesZeroAndIsFoundAfterRestart) {
  EXPECT_EQ(Send(MakeMessage("before")), 1);
  // After DieAfter(0) the next frame, the big one, gets 0, and the fake stops listening.
  fake_.DieAfter(0);
  // Large enough that the link drops while the frame is still being written.
  TQuillmarMessage big = MakeMessage("big");
  // 8 << 20 is 8 MiB of details.
  big.SetDetails(std::string(8 << 20, 'd'));
  EXPECT_EQ(Send(big), 0);
  ASSERT_TRUE(Eventually([&] { return !fake_.Listening(); }));
  // While nothing listens, a send gives 0.
  EXPECT_EQ(Send(MakeMessage("while down")), 0);

  fake_.Start();
  EXPECT_EQ(Send(MakeMessage("after")), 1);
  // Neither the big frame nor the one sent while down arrived.
  EXPECT_THAT(fake_.Messages(), ElementsAre(test::IsMessage(qmmNote, "before"),
                                            test::IsMessage(qmmNote, "after")));
}

// The link is not looked at before each frame: the close shows on the next
// exchange, and that frame, never taken, goes out once more on a new link.
TEST_P(TransportTest, LinkDroppedBetweenMessagesCostsTheNextMessageNothing) {
  TQuillmarLogger logger;
  std::string id;
  TDateTime date;
  ASSERT_EQ(SendFor(logger, id, date, "one"), 1);
  fake_.Start();  // a restart: the old link is closed by the peer
  // The second message still gives 1, and the fake saw a second link.
  EXPECT_EQ(SendFor(logger, id, date, "two"), 1);
  EXPECT_EQ(fake_.LinksAccepted(), 2);
  std::vector<std::string> notes;
  // Only notes are compared, since registration frames arrive as well.
  for (const auto& m : fake_.Messages())
    if (m.MsgType() == qmmNote) notes.push_back(m.MsgText());
  EXPECT_THAT(notes, ElementsAre("one", "two"));
}

TEST_P(TransportTest, DestroyingTheConnectionWithdrawsOverItsOwnLinkFirst) {
  TQuillmarLogger logger;
  std::string dispatch_id;
  TDateTime dispatch_date;
  TQuillmarMessage msg = MakeMessage("registers first");
  EXPECT_EQ(Connection().SendQuillmarMessage(logger, dispatch_id, dispatch_date, msg), 1);
  // Only one of the two probes exists; resetting the other does nothing.
  local_.reset();
  tcp_.reset();

  // Registration, the message, and the withdrawal sent by the destructor.
  ASSERT_TRUE(fake_.WaitForMessages(3));
  const auto frames = fake_.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].Message.MsgType(), qmmRegisterDestination);
  EXPECT_EQ(frames[1].Message.MsgText(), "registers first");
  EXPECT_EQ(frames[2].Message.MsgType(), qmmUnregisterDestination);
  for (const auto& frame : frames) {
    EXPECT_EQ(frame.Message.DispatchID(), dispatch_id);
    // All three frames use link 1: the withdrawal goes over the connection's existing link.
    EXPECT_EQ(frame.Link, 1);
  }
}

// A restarted dispatcher knows nothing of what the old one was told: each
// DispatchID is registered again on the new link before its first message
// there, and only then.
TEST_P(TransportTest, NewLinkRegistersEachDispatchIDAgainBeforeItsFirstMessage) {
  // Logger a gets a file destination; logger b keeps the manager's default one.
  TQuillmarDestination file;
  file.SetAsString("File[Path=/tmp/quillmar-transport-test]");
  TQuillmarLogger a, b;
  a.SetDestination(&file);
  std::string idA, idB;
  TDateTime dateA, dateB;
  ASSERT_EQ(SendFor(a, idA, dateA, "a1"), 1);
  ASSERT_EQ(SendFor(b, idB, dateB, "b1"), 1);
  fake_.Start();  // a restart: the old link is closed by the peer
  ASSERT_EQ(SendFor(a, idA, dateA, "a2"), 1);
  ASSERT_EQ(SendFor(a, idA, dateA, "a3"), 1);
  ASSERT_EQ(SendFor(b, idB, dateB, "b2"), 1);

  struct Seen {
    std::int32_t Type;
    std::string ID, Text;
    int Link;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (const auto& f : fake_.Frames())
    seen.push_back({f.Message.MsgType(), f.Message.DispatchID(), f.Message.MsgText(), f.Link});
  // A registration carries the destination's text as its message text.
  const std::string fileText = file.AsString();
  const std::string viewerText = QuillmarManager->DefaultDestination().AsString();
  // After the restart, a registers again before a2 but not before a3, and b registers again only
  // just before b2.
  const std::vector<Seen> expected = {
      {qmmRegisterDestination, idA, fileText, 1}, {qmmNote, idA, "a1", 1},
      {qmmRegisterDestination, idB, viewerText, 1}, {qmmNote, idB, "b1", 1},
      {qmmRegisterDestination, idA, fileText, 2}, {qmmNote, idA, "a2", 2},
      {qmmNote, idA, "a3", 2},
      {qmmRegisterDestination, idB, viewerText, 2}, {qmmNote, idB, "b2", 2},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].Type, expected[i].Type);
    EXPECT_EQ(seen[i].ID, expected[i].ID);
    EXPECT_EQ(seen[i].Text, expected[i].Text);
    EXPECT_EQ(seen[i].Link, expected[i].Link);
  }
}

// The dispatcher drops every link once it answered a message, so the next
// frame races the close: a frame the link ended under was never taken and
// goes out once more on a new link.
TEST_P(TransportTest, LinkClosedAfterEachReplyLosesNoMessage) {
  test::TTestLogger logger;
  // This logger has a connection of its own, not the fixture's probe.
  Connect(logger);
  fake_.SetCloseAfterReply(true);
  constexpr int kSends = 200;
  std::vector<std::string> texts;
  int delivered = 0;
  for (int i = 0; i < kSends; ++i) {
    texts.push_back("m" + std::to_string(i));
    // SendText gives nonzero when the message was delivered.
    delivered += logger.SendText(texts.back()) != 0;
  }
  EXPECT_EQ(delivered, kSends);
  // No failed exchange switched the logger off.
  EXPECT_TRUE(logger.Enabled());

  std::vector<std::string> arrived;
  for (const auto& m : fake_.Messages())
    if (m.MsgType() == qmmInfo) arrived.push_back(m.MsgText());
  EXPECT_EQ(arrived, texts);  // each once, in order
  // Every reply closes the link, so there is at least one link per message.
  EXPECT_GE(fake_.LinksAccepted(), kSends);
}

// Withdrawals would each wait out the time-out again, so they stop after
// one, but only until the dispatcher answers again.
TEST_P(TransportTest, WithdrawalsStopOnceTheDispatcherStalls) {
  const struct Case {
    const char* Name;
    bool SendTimesOut;   // a send runs out of time before the shut-down
    bool AnswersAgain;   // and the next one is answered
    std::size_t Withdrawals;  // frames that reach the dispatcher
  } kCases[] = {{"stalled before the shut-down", true, false, 0},
                {"stalls at the shut-down", false, false, 1},
                {"answers again", true, true, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    fake_.SetNeverAnswer(false);
    // Frames are cleared so each case counts only its own withdrawals.
    fake_.ClearFrames();
    // A new connection per case, with a 200 ms reply time-out, so stalls end quickly.
    auto connection = NewConnection(200ms);
    TQuillmarLogger loggers[3];
    std::string ids[3];
    TDateTime dates[3];
    TQuillmarMessage msg = MakeMessage("registers");
    // Three loggers register on this connection, each with its own DispatchID.
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(connection->SendQuillmarMessage(loggers[i], ids[i], dates[i], msg), 1);
    fake_.SetNeverAnswer(true);
    if (c.SendTimesOut) {
      // The stalled fake does not answer, so this send times out and gives 0.
      EXPECT_EQ(connection->SendQuillmarMessage(loggers[0], ids[0], dates[0], msg), 0);
    }
    if (c.AnswersAgain) {
      fake_.SetNeverAnswer(false);
      EXPECT_EQ(connection->SendQuillmarMessage(loggers[0], ids[0], dates[0], msg), 1);
    }
    // The connection's destructor sends the withdrawals: after a time-out none reach the fake;
    // stalling only at shut-down lets the first through, which then times out and stops the rest;
    // answering again lets all three through.
    connection.reset();
    std::size_t withdrawals = 0;
    for (const auto& m : fake_.Messages()) withdrawals += m.MsgType() == qmmUnregisterDestination;
    EXPECT_EQ(withdrawals, c.Withdrawals);
  }
}

// Four threads send 25 messages each on one connection, and each checks that the reply echoes its
// own id.
TEST_P(TransportTest, ThreadsSharingAConnectionEachGetTheirOwnReply) {
  Connection().SetMessageFormat(mfCompressed);
  fake_.SetReplyFunc([](const test::TReceivedFrame& f) {
    return static_cast<std::int32_t>(f.Message.ProcessID());
  });
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // For example thread 1's fourth message gets id 1000 * 2 + 3 = 2003.
        const auto id = static_cast<std::uint32_t>(1000 * (t + 1) + i);
        // The text grows by 50 characters per message, each thread using its own letter.
        if (Send(MakeMessage(std::string(50 * i, 'a' + t), id)) != static_cast<std::int32_t>(id)) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  const auto frames = fake_.Frames();
  // All 100 frames arrived and each decoded.
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kThreads * kEach));
  for (const auto& frame : frames) EXPECT_TRUE(frame.Decoded);
}

INSTANTIATE_TEST_SUITE_P(Both, TransportTest,
                         ::testing::Values(FakeDispatcher::Local, FakeDispatcher::Tcp),
                         [](const auto& info) {
                           // Names the two instances by transport.
                           return info.param == FakeDispatcher::Local ? "Local" : "Tcp";
                         });

// ---------------------------------------------------------------------------
// TCP only

TEST(TcpTransportTest, ConstructorsDefaultToLocalhostPort3434) {
  EXPECT_EQ(TQuillmarTcpConnection().Host(), "localhost");
  EXPECT_EQ(TQuillmarTcpConnection().Port(), 3434);
  EXPECT_EQ(TQuillmarTcpConnection("logs.example").Host(), "logs.example");
  EXPECT_EQ(TQuillmarTcpConnection("logs.example").Port(), 3434);
  EXPECT_EQ(TQuillmarTcpConnection("::1", 9).Host(), "::1");
  EXPECT_EQ(TQuillmarTcpConnection("::1", 9).Port(), 9);
}

// A stopped fake keeps its port with nothing listening, so the first send is refused and gives 0,
// and the next send, after the restart, connects.
TEST(TcpTransportTest, NothingListeningGivesZeroAndTheNextSendConnects) {
  FakeDispatcher fake(FakeDispatcher::Tcp);
  fake.Stop();  // keeps its port number, nothing listens there
  TcpProbe connection("127.0.0.1", fake.Port());
  EXPECT_EQ(connection.Send(MakeMessage("refused")), 0);

  fake.Start();
  EXPECT_EQ(connection.Send(MakeMessage("accepted")), 1);
  EXPECT_THAT(fake.Messages(), ElementsAre(test::IsMessage(qmmNote, "accepted")));
}

// A host name is resolved, and an IPv6 address is reached where the machine has an IPv6 loopback;
// otherwise that half is skipped.
TEST(TcpTransportTest, ReachesHostNamesAndIpv6Addresses) {
  FakeDispatcher v4(FakeDispatcher::Tcp);
  TcpProbe by_name("localhost", v4.Port());
  EXPECT_EQ(by_name.Send(MakeMessage("by name")), 1);

  std::optional<FakeDispatcher> v6;
  try {
    v6.emplace(FakeDispatcher::Tcp6);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no IPv6 loopback here: " << e.what();
  }
  TcpProbe by_v6("::1", v6->Port());
  EXPECT_EQ(by_v6.Send(MakeMessage("over IPv6")), 1);
}

// ---------------------------------------------------------------------------
// Local only: finding, starting and ending the dispatcher process

class LocalDispatcherTest : public ::testing::Test {
 protected:
  // The dispatcher socket and the state folder both point into the test's temporary folder.
  LocalDispatcherTest()
      : socket_env_("QUILLMAR_DISPATCHER_SOCKET", folder_.Path() + "/d.sock"),
        state_env_("XDG_STATE_HOME", StateHome()) {}
  // Errors while removing the state folder are ignored.
  ~LocalDispatcherTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(StateHome(), ignored);
  }

  // Where started dispatchers keep their log, instead of the user's own.
  std::string StateHome() const { return folder_.Path() + "/state"; }
  std::string LogText() const {
    std::ifstream in(StateHome() + "/quillmar/dispatcher.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string SocketPath() const { return folder_.Path() + "/d.sock"; }
  std::string FileIn(std::string_view Name) const { return folder_.Path() + "/" + std::string(Name); }

  // A stand-in dispatcher process of our own, listening on SocketPath().
  pid_t SpawnDispatcher() {
    pid_t pid = -1;
    char* argv[] = {const_cast<char*>(QUILLMAR_FAKE_DISPATCHER_BIN), nullptr};
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
    // Waits until a probe can reach a dispatcher on the socket, for at most the default 5 s.
    const bool up = Eventually([&] {
      LocalProbe probe;
      return probe.CheckDispatcher();
    });
    // -1 when the spawn failed or the dispatcher never came up in time.
    return up ? pid : -1;
  }

  test::TempFolder folder_;
  test::ScopedEnv socket_env_;
  test::ScopedEnv state_env_;
};

TEST_F(LocalDispatcherTest, NothingIsLaunchedWhenNoDispatcherIsInstalled) {
  // A script that would leave a mark if it ran, but is not executable.
  const std::string marker = FileIn("ran");
  const std::string script = FileIn("not-executable.sh");
  // Written without an execute permission, so starting it would fail.
  std::ofstream(script) << "#!/bin/sh\ntouch " << marker << "\n";
  const std::string empty_cwd = FileIn("cwd");
  ASSERT_EQ(::mkdir(empty_cwd.c_str(), 0700), 0);
  // PATH holds only the empty folder, so the default name cannot be found through it.
  test::ScopedEnv path("PATH", empty_cwd);

  struct Case {
    const char* name;
    std::string config;
  };
  // A missing file, a file that is not executable, a folder, and no setting at all, so the default
  // name is looked for.
  const Case cases[] = {
      {"missing file", "Dispatcher=" + FileIn("missing") + "\n"},
      {"not executable", "Dispatcher=" + script + "\n"},
      {"a folder", "Dispatcher=" + folder_.Path() + "\n"},
      {"default name, not in the current folder", ""},
  };
  // The working folder is switched to the empty one for the cases and restored afterwards.
  char old_cwd[4096];
  ASSERT_NE(::getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(::chdir(empty_cwd.c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedConfig config(c.config);
    LocalProbe connection;
    EXPECT_FALSE(connection.CheckDispatcher());
    EXPECT_EQ(connection.Send(MakeMessage("lost")), 0);
    // No case left a child process behind.
    EXPECT_TRUE(NoChildLeft());
  }
  ASSERT_EQ(::chdir(old_cwd), 0);
  ::rmdir(empty_cwd.c_str());
  // The marker file is absent, so the script never ran.
  EXPECT_NE(::access(marker.c_str(), F_OK), 0);
}

TEST_F(LocalDispatcherTest, StartsTheConfiguredDispatcherAndEndsIt) {
  test::ScopedConfig config(std::string("Dispatcher=") + QUILLMAR_FAKE_DISPATCHER_BIN + "\n");
  // The test reads the started dispatcher's pid back from this file.
  test::ScopedEnv pidfile("QUILLMAR_FAKE_PIDFILE", FileIn("pid"));
  LocalProbe connection;
  EXPECT_EQ(connection.Send(MakeMessage("wakes it")), 1);

  pid_t pid = 0;
  std::ifstream(FileIn("pid")) >> pid;
  ASSERT_GT(pid, 0);
  // Signal 0 only checks that the process exists.
  EXPECT_EQ(::kill(pid, 0), 0);

  connection.CloseDispatcher();
  // Ended and reaped: no zombie remains.
  EXPECT_TRUE(Eventually([&] { return ::kill(pid, 0) != 0; }));
  EXPECT_TRUE(NoChildLeft());
}

// Two rounds each start a fresh dispatcher; the start line must be counted once and then twice, so
// the log is appended to, not replaced.
TEST_F(LocalDispatcherTest, StartedDispatcherAppendsItsOutputToTheLog) {
  test::ScopedConfig config(std::string("Dispatcher=") + QUILLMAR_FAKE_DISPATCHER_BIN + "\n");
  ASSERT_EQ(GetDispatcherLogPath(), StateHome() + "/quillmar/dispatcher.log");
  const auto starts = [&] {
    const std::string text = LogText();
    constexpr std::string_view kStarted = "QMFakeDispatcher: pid";
    std::size_t n = 0;
    // Searching again from at + 1 counts each start line once.
    for (auto at = text.find(kStarted); at != std::string::npos; at = text.find(kStarted, at + 1)) ++n;
    return n;
  };
  LocalProbe connection;
  for (std::size_t start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    EXPECT_EQ(connection.Send(MakeMessage("wakes it")), 1);
    EXPECT_TRUE(Eventually([&] { return starts() == start; }));  // stderr, after stdout
    connection.CloseDispatcher();
    EXPECT_TRUE(Eventually(NoChildLeft));
  }
  EXPECT_THAT(LogText(), ::testing::HasSubstr("QMFakeDispatcher: listening on " + SocketPath() + "\n"));
  struct stat info {};
  ASSERT_EQ(::stat((StateHome() + "/quillmar").c_str(), &info), 0);
  // The state folder is made private to the user (0700) and the log readable only by its owner
  // (0600).
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((StateHome() + "/quillmar/dispatcher.log").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The log folder is a symbolic link to another folder; no log is written through it, but the
// dispatcher still starts.
TEST_F(LocalDispatcherTest, DispatcherStartsEvenWhenItsLogIsRefused) {
  test::ScopedConfig config(std::string("Dispatcher=") + QUILLMAR_FAKE_DISPATCHER_BIN + "\n");
  const std::string elsewhere = FileIn("elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(StateHome().c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (StateHome() + "/quillmar").c_str()), 0);
  LocalProbe connection;
  EXPECT_EQ(connection.Send(MakeMessage("wakes it")), 1);
  connection.CloseDispatcher();
  EXPECT_TRUE(Eventually(NoChildLeft));
  EXPECT_NE(::access((elsewhere + "/dispatcher.log").c_str(), F_OK), 0);
  ::rmdir(elsewhere.c_str());
}

TEST_F(LocalDispatcherTest, DispatcherThatExitsAtOnceEndsTheWait) {
  // /bin/true exits at once, so the check fails long before the 60 s start time-out.
  test::ScopedConfig config("Dispatcher=/bin/true\n");
  LocalProbe connection;
  connection.SetDispatcherStartTimeout(60s);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(connection.CheckDispatcher());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(LocalDispatcherTest, CloseDispatcherSendsSigtermToThePeerItFound) {
  // The configured program is missing, so the connection cannot start one itself and has to find
  // the one this test spawned.
  test::ScopedConfig config("Dispatcher=" + FileIn("missing") + "\n");
  const pid_t pid = SpawnDispatcher();
  ASSERT_GT(pid, 0);

  LocalProbe never_sent;
  never_sent.CloseDispatcher();  // found nothing yet, so closes nothing
  int status = 0;
  // 0 from waitpid with WNOHANG means the spawned dispatcher is still running.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0);

  LocalProbe connection;
  EXPECT_EQ(connection.Send(MakeMessage("hello")), 1);
  connection.CloseDispatcher();
  // The test is the parent, so it reaps the dispatcher and finds it ended by SIGTERM.
  ASSERT_TRUE(Eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }));
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST_F(LocalDispatcherTest, CloseDispatcherNeverSignalsItsOwnProcess) {
  // The fake runs inside the test process, so signalling the peer would signal the test itself.
  FakeDispatcher fake(SocketPath());  // the dispatcher lives in this process
  LocalProbe connection;
  EXPECT_EQ(connection.Send(MakeMessage("in process")), 1);
  connection.CloseDispatcher();
  // The in-process fake still listens, and a later send still gets 1.
  EXPECT_TRUE(fake.Listening());
  EXPECT_EQ(connection.Send(MakeMessage("still here")), 1);
}

}  // namespace
}  // namespace quillmar
