// The real QMDispatcher, started as a child process, fed by the library over
// both transports and by raw frames, hostile ones included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/DateTime.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/DispatcherHarness.h"
#include "support/FakeDispatcher.h"

namespace quillmar::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Starts a real QMDispatcher for each test through DispatcherHarness and checks what reaches its
// viewer output, its report stream and the JSON-lines files it writes. Messages arrive from
// TQuillmarLogger over the local socket or TCP, or as hand-built packets and raw frames written
// through RawLink, whose RoundTrip returns the dispatcher's one-number answer: 1 when a frame is
// taken and 0 when it is refused. The fixture points QUILLMAR_DISPATCHER_SOCKET at the harness
// socket and uses a config whose Dispatcher entry names a path that does not exist. Later sections
// cover per-ID destination registrations, console colouring, malformed and oversized frames, many
// clients at once, shutdown by signal, and start-up checks on the socket path and the command
// line.
enum class Transport { Local, Tcp };

// Puts a backslash before each regex metacharacter so that library-supplied text such as
// "Name[1234] (main)" is matched literally; for example "a[1]" becomes "a\[1\]".
std::string RegexQuote(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) out += '\\';
    out += c;
  }
  return out;
}

// A transport packet of a hand-made message.
std::string Packet(std::int32_t Type, std::string_view DispatchID, std::string_view Text) {
  // Only type, dispatch ID, text and the fixed app name RawTest are set; every other field keeps
  // the TQuillmarMessage default.
  TQuillmarMessage msg;
  msg.SetMsgType(Type);
  msg.SetDispatchID(DispatchID);
  msg.SetMsgText(Text);
  msg.SetAppName("RawTest");
  return msg.AsTransportPacket();
}

// Each test gets its own scratch folder and dispatcher process; SetUp aborts the test, printing
// the harness reports, when the dispatcher never became ready.
class QMDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatcher = std::make_unique<DispatcherHarness>(folder.Path());
    ASSERT_TRUE(dispatcher->Ready()) << dispatcher->Reports();
    // Set only once the dispatcher is ready; the library's local transport in MakeLogger relies on
    // this variable to find this test's socket.
    socketEnv = std::make_unique<ScopedEnv>("QUILLMAR_DISPATCHER_SOCKET", dispatcher->SocketPath());
  }

  // Tcp connects to loopback at the harness port; Local goes through ConnectUsingCopyData and the
  // socket named in the environment. Format selects plain or compressed packets for either
  // transport.
  std::unique_ptr<TQuillmarLogger> MakeLogger(Transport Via,
                                              TQuillmarMessageFormat Format = mfDefault) {
    auto logger = std::make_unique<TQuillmarLogger>();
    if (Via == Transport::Tcp) {
      logger->ConnectUsingTcp("127.0.0.1", dispatcher->Port(), Format);
    } else {
      logger->ConnectUsingCopyData(Format);
    }
    return logger;
  }

  // A raw connection for tests that write frames byte by byte, over the same two transports as
  // MakeLogger.
  RawLink Link(Transport Via) {
    return Via == Transport::Tcp ? RawLink::Tcp(dispatcher->Port())
                                 : RawLink::Local(dispatcher->SocketPath());
  }

  // Declared before dispatcher, so members are destroyed in reverse order and the harness is torn
  // down before its folder is removed.
  ScratchFolder folder;
  ScopedConfig config{"Dispatcher=/nonexistent/QMDispatcher\n"};  // never start one
  std::unique_ptr<DispatcherHarness> dispatcher;
  std::unique_ptr<ScopedEnv> socketEnv;
};

// ---------------------------------------------------------------------------
// Messages from the library

struct TransportCase {
  Transport Via;
  TQuillmarMessageFormat Format;
  // Appended to the message text so each case has its own viewer line, and turned into the
  // test-name suffix at instantiation.
  const char* Label;
};

class QMDispatcherTransportTest : public QMDispatcherTest,
                                  public ::testing::WithParamInterface<TransportCase> {};

// Sends one message with a category and two detail lines end to end: details must appear one per
// line indented by four spaces, and the header line must carry a HH:MM:SS.mmm stamp, AppName[pid]
// (thread), the bracketed category and the Warning label.
TEST_P(QMDispatcherTransportTest, LibraryMessageReachesTheViewerWithItsDetails) {
  const TransportCase& c = GetParam();
  auto logger = MakeLogger(c.Via, c.Format);
  logger->SetCategory("Orders");
  // UTF-8 letters, double quotes and a pipe, which separates fields in unframed packet text, check
  // that the packet encoding keeps all of them intact.
  const std::string text = std::string("Stock low: Grüße \"quoted\" | piped, ") + c.Label;
  const std::vector<std::string> details = {"first line", "second\tline"};
  logger->SendMsgDetails(qmmWarning, qmmText, text, details, "");
  // Checked before waiting, so a refused send is reported as such rather than as a viewer timeout.
  EXPECT_TRUE(logger->Enabled()) << "the dispatcher did not accept the message";

  // The tab in the second detail line must come through unchanged, unlike other control
  // characters, which the viewer prints as escapes.
  ASSERT_TRUE(dispatcher->WaitForViewer(text + "\n    first line\n    second\tline\n"))
      << dispatcher->Viewer();
  // The origin is built from the library's own names and this process's pid, so nothing
  // host-specific is hard-coded; RegexQuote keeps its brackets and parentheses literal.
  const std::string origin = QuillmarManager->AppName() + "[" + std::to_string(getpid()) + "] (" +
                             QuillmarManager->GetCurrentThreadName() + ")";
  // (^|\n) pins the time stamp to the start of a line; the hour pattern [0-2][0-9] only checks the
  // shape, not the range.
  EXPECT_TRUE(std::regex_search(
      dispatcher->Viewer(),
      std::regex("(^|\n)[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} " + RegexQuote(origin) +
                 " \\[Orders\\] Warning: Stock low")))
      << dispatcher->Viewer();
}

// Four instances: each transport with plain and with compressed packets.
INSTANTIATE_TEST_SUITE_P(
    BothTransports, QMDispatcherTransportTest,
    ::testing::Values(TransportCase{Transport::Local, mfDefault, "local plain"},
                      TransportCase{Transport::Local, mfCompressed, "local compressed"},
                      TransportCase{Transport::Tcp, mfDefault, "tcp plain"},
                      TransportCase{Transport::Tcp, mfCompressed, "tcp compressed"}),
    [](const auto& info) {
      // Parameterized test names may contain only letters, digits and underscores, so "tcp
      // compressed" becomes "tcp_compressed".
      std::string name = info.param.Label;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

// A logger with a File destination must write to that file and not to the viewer; ".qlog.jsonl" is
// appended to the given Path, and the missing logs/deep folders must end up created.
TEST_F(QMDispatcherTest, FileDestinationGetsOneEscapedJsonObjectPerMessageAndNoViewerLine) {
  TQuillmarDestination destination;
  destination.SetAsString("File[Path=" + folder.Path() + "/logs/deep/app]");
  auto logger = MakeLogger(Transport::Tcp);
  logger->SetDestination(&destination);
  logger->SetCategory("Cat");
  // 0x0000FF appears as CategoryColor 255 in the expected JSON below.
  logger->SetCategoryColor(TColor(0x0000FF));
  const std::string text = "say \"hi\" \\ \x01 ü";
  // "TColor" ends up as the TypeName field of the written object.
  logger->SendMsgDetails(qmmError, qmmText, text, std::vector<std::string>{"a", "b"}, "TColor");
  logger->SendMsgDetails(qmmInfo, qmmText, "second", std::vector<std::string>{}, "");
  ASSERT_TRUE(logger->Enabled());

  // Loggers without a destination of their own still reach the viewer.
  auto viewerLogger = MakeLogger(Transport::Local);
  // Waiting for this viewer line gives the dispatcher time to handle the earlier file-bound
  // messages before checking that none of them reached the viewer.
  viewerLogger->SendMsgDetails(qmmInfo, qmmText, "marker", std::vector<std::string>{}, "");
  ASSERT_TRUE(dispatcher->WaitForViewer("Info: marker\n"));
  EXPECT_THAT(dispatcher->Viewer(), Not(HasSubstr("say")));

  const std::string file = folder.Path() + "/logs/deep/app.qlog.jsonl";
  // The dispatcher reports the full resolved file name when it starts writing, which also proves
  // how Path was extended.
  EXPECT_TRUE(dispatcher->WaitForReport("writing JSON lines to " + file)) << dispatcher->Reports();
  // One complete JSON object per message, so two messages give exactly two lines.
  const std::vector<std::string> lines = WaitForLines(file, 2);
  ASSERT_EQ(lines.size(), 2u);
  // The raw stamp and, beside it, the same moment as ISO 8601 local time.
  std::smatch stamp;
  ASSERT_TRUE(std::regex_search(
      lines[0], stamp,
      std::regex("\"TimeStamp\":\\{\"Date\":([0-9]+),\"Time\":([0-9]+)\\},\"LocalTime\":\"([^\"]*)\"")))
      << lines[0];
  // TTimeStamp takes the Time value first and the Date value second, so the captures are swapped
  // back here.
  const TTimeStamp sent{std::stoi(stamp[2]), std::stoi(stamp[1])};
  // LocalTime must be exactly the raw stamp as local time to the millisecond, with a literal T
  // between date and time.
  EXPECT_EQ(stamp[3], FormatDateTime("yyyy-mm-dd'T'hh':'nn':'ss.zzz", TimeStampToDateTime(sent)));
  // Replaces the 36-character dispatch ID and both time fields with fixed markers so the rest of
  // the line can be compared as one string; $1 keeps everything that lies between them.
  const std::string variable =
      std::regex_replace(lines[0],
                         std::regex("\"DispatchID\":\"[0-9A-F-]{36}\",(.*)\"TimeStamp\":\\{"
                                    "\"Date\":[0-9]+,\"Time\":[0-9]+\\},\"LocalTime\":\"[^\"]*\""),
                         "\"DispatchID\":\"ID\",$1\"TimeStamp\":TS");
  // Field order is part of the expected output; details are joined with CR LF after each line,
  // including the last, and CategoryFontColor stays 0 because it was never set.
  const std::string expected =
      "{\"MsgType\":2,\"MsgContent\":7,\"DispatchID\":\"ID\","
      "\"MsgText\":\"say \\\"hi\\\" \\\\ \\u0001 ü\",\"Details\":\"a\\r\\nb\\r\\n\","
      "\"TimeStamp\":TS,\"ProcessID\":" +
      std::to_string(getpid()) + ",\"ThreadName\":\"" + QuillmarManager->GetCurrentThreadName() +
      "\",\"AppName\":\"" + QuillmarManager->AppName() + "\",\"ComputerName\":\"" +
      QuillmarManager->ComputerName() +
      "\",\"TypeName\":\"TColor\",\"Category\":\"Cat\",\"CategoryColor\":255,"
      "\"CategoryFontColor\":0}";
  EXPECT_EQ(variable, expected);
  // The second message, sent with no details, must be a line of its own.
  EXPECT_THAT(lines[1], HasSubstr("\"MsgText\":\"second\""));
}

// ---------------------------------------------------------------------------
// Registrations

TEST_F(QMDispatcherTest, RegistrationRoutesItsDispatchIDUntilWithdrawn) {
  // Registers a File destination for dispatch ID "ID-A", sends one message under that ID,
  // withdraws the registration and sends again; all four frames are answered 1.
  RawLink link = Link(Transport::Local);
  const std::string file = folder.Path() + "/routed.jsonl";
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain,
                           Packet(qmmRegisterDestination, "ID-A", "File[Path=" + file + "]")),
            1);
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "ID-A", "while registered")), 1);
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(qmmUnregisterDestination, "ID-A", "")), 1);
  // Once withdrawn, the same ID falls back to the viewer.
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "ID-A", "after withdrawal")), 1);

  // After the last message shows, the routed message must be only in the file, and the file must
  // hold exactly that one line.
  ASSERT_TRUE(dispatcher->WaitForViewer("Info: after withdrawal\n"));
  EXPECT_THAT(dispatcher->Viewer(), Not(HasSubstr("while registered")));
  const std::vector<std::string> lines = WaitForLines(file, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("\"MsgText\":\"while registered\""));
  // Neither control message is shown as a message.
  EXPECT_THAT(dispatcher->Viewer(), Not(HasSubstr("Type91")));
  EXPECT_THAT(dispatcher->Viewer(), Not(HasSubstr("Type92")));
}

// A registration that mixes Viewer with TCP and HTTP parts still delivers its viewer part, reports
// each kind it cannot deliver, and reports TCP just once although two messages use the
// registration.
TEST_F(QMDispatcherTest, UndeliverableKindsAreReportedOncePerRegistration) {
  RawLink link = Link(Transport::Tcp);
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain,
                           Packet(qmmRegisterDestination, "ID-B",
                                  "Viewer,TCP[Host=elsewhere],HTTP[URL=u;ProxyServer=p;ProxyPort=8;"
                                  "ProxyPassword=hunter2]")),
            1);
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "ID-B", "one")), 1);
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "ID-B", "two")), 1);
  ASSERT_TRUE(dispatcher->WaitForViewer("Info: two\n"));  // the viewer part is delivered

  ASSERT_TRUE(dispatcher->WaitForReport("TCP destination not delivered"));
  ASSERT_TRUE(dispatcher->WaitForReport("HTTP destination not delivered"));
  const std::string reports = dispatcher->Reports();
  // find and rfind agree only when the phrase occurs at most once in the reports.
  EXPECT_EQ(reports.find("TCP destination"), reports.rfind("TCP destination")) << reports;
  // The proxy password from the destination string must not be repeated in any report.
  EXPECT_THAT(reports, Not(HasSubstr("hunter2")));
}

// A destination with an unknown kind, or a File with an unknown parameter, is refused with answer
// 0 already at registration.
TEST_F(QMDispatcherTest, UnreadableDestinationIsRefused) {
  RawLink link = Link(Transport::Local);
  EXPECT_EQ(
      link.RoundTrip(protocol::kKindPlain, Packet(qmmRegisterDestination, "ID-C", "Bogus[x=1]")),
      0);
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain,
                           Packet(qmmRegisterDestination, "ID-C", "File[Path=/tmp/x;Nope=1]")),
            0);
  EXPECT_TRUE(dispatcher->WaitForReport("Bogus is not recognized"));
}

// Relative, ".."-containing and $(...)-containing paths are still answered 1 at registration, but
// each one must end in an "is not an absolute path" report naming it, and nothing may be created.
TEST_F(QMDispatcherTest, FilePathsThatCouldLeadElsewhereAreRefused) {
  // Absolute in form, yet it would resolve to b/ beside a/, outside the path as written.
  const std::string sneaky = folder.Path() + "/a/../b/app.log";
  const struct {
    const char* Destination;
    std::string Target;
  } cases[] = {{"File[Path=relative/app.log]", "relative/app.log"},
               {nullptr, sneaky},
               {"File[Path=$(Elsewhere)/app.log]", "$(Elsewhere)/app.log"}};
  RawLink link = Link(Transport::Local);
  for (const auto& c : cases) {
    // A null Destination stands for the ".." case, whose string needs the scratch path known only
    // at run time.
    const std::string destination = c.Destination ? c.Destination : "File[Path=" + sneaky + "]";
    EXPECT_EQ(
        link.RoundTrip(protocol::kKindPlain, Packet(qmmRegisterDestination, "ID-D", destination)),
        1);
    EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "ID-D", "refused")), 1);
    EXPECT_TRUE(dispatcher->WaitForReport("'" + c.Target + "' is not an absolute path"))
        << dispatcher->Reports();
  }
  // Neither the folder the ".." path resolves to nor a relative folder under the working directory
  // may exist afterwards.
  EXPECT_FALSE(fs::exists(folder.Path() + "/b"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
}

// ESC, CR and BEL in the text and details are printed as \xHH escapes rather than raw bytes, while
// the CR LF between detail lines still splits them into separate indented lines.
TEST_F(QMDispatcherTest, ViewerShowsControlCharactersAsEscapes) {
  RawLink link = Link(Transport::Local);
  TQuillmarMessage msg;
  msg.SetMsgText("\x1b[31mred\rline");
  msg.SetDetails("ok\x07\r\n\x1b]0;title\x07\r\n");
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, msg.AsTransportPacket()), 1);
  ASSERT_TRUE(dispatcher->WaitForViewer(
      "Info: \\x1B[31mred\\x0Dline\n    ok\\x07\n    \\x1B]0;title\\x07\n"))
      << dispatcher->Viewer();
}

// Runs two dispatchers, one with its standard output left as a pipe and one with --color=always,
// and checks the exact line each prints for the same messages.
TEST(QMDispatcherConsoleTest, LinesShowOriginScratchPadUpdatesAndColoursOnRequest) {
  struct Case {
    const char* Name;
    std::int32_t Type;
    std::string Text;
    std::string Category;
    TColor Color, FontColor;
    std::string Plain, Coloured;
  };
  // Every message below sets app Shop, pid 4711, thread worker and a fixed time stamp, which
  // yields this origin; coloured output prints it dimmed.
  const std::string dim = "\x1b[2m", reset = "\x1b[0m", origin = "12:34:56.789 Shop[4711] (worker) ";
  // A white category background with a black font counts as the default and gets no category
  // colours; warnings are yellow (33) and errors bold red (1;31). TColor(0x302010) comes out as
  // background 16;32;48, so the low byte is red. Scratch-pad text "N@text" is shown as an update
  // of line N, dimmed.
  const Case kCases[] = {
      {"type colour; default category colours stay the terminal's", qmmWarning, "Stock low",
       "Orders", TColor(0xFFFFFF), TColor(0), origin + "[Orders] Warning: Stock low\n",
       dim + origin + reset + "[Orders] \x1b[33mWarning: Stock low" + reset + "\n"},
      {"category in its own colours, 24-bit", qmmError, "Disk full", "Backup", TColor(0x302010),
       TColor(0xFFFFFF), origin + "[Backup] Error: Disk full\n",
       dim + origin + reset + "\x1b[38;2;255;255;255;48;2;16;32;48m[Backup]" + reset +
           " \x1b[1;31mError: Disk full" + reset + "\n"},
      {"scratch-pad write as a line update", qmmScratchPad, "3@Progress 40%", "", TColor(0xFFFFFF),
       TColor(0), origin + "[scratch] line 3: Progress 40%\n",
       dim + origin + reset + dim + "[scratch] line 3: Progress 40%" + reset + "\n"},
      {"info keeps the terminal's colour", qmmInfo, "plain", "", TColor(0xFFFFFF), TColor(0),
       origin + "Info: plain\n", dim + origin + reset + "Info: plain\n"},
  };
  ScratchFolder plainFolder, colourFolder;
  DispatcherHarness plain(plainFolder.Path());  // standard output is a pipe
  // Forces colour even though this output is a pipe as well.
  DispatcherHarness coloured(colourFolder.Path(), {"--color=always"});
  ASSERT_TRUE(plain.Ready() && coloured.Ready()) << plain.Reports() << coloured.Reports();
  RawLink plainLink = RawLink::Local(plain.SocketPath());
  RawLink colourLink = RawLink::Local(coloured.SocketPath());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    TQuillmarMessage msg;
    msg.SetMsgType(c.Type);
    msg.SetMsgText(c.Text);
    msg.SetAppName("Shop");
    msg.SetProcessID(4711);
    msg.SetThreadName("worker");
    msg.SetCategory(c.Category);
    msg.SetCategoryColor(c.Color);
    msg.SetCategoryFontColor(c.FontColor);
    // The first value is 45296789 ms after midnight, which is 12 h 34 min 56.789 s and gives the
    // 12:34:56.789 in origin; the second value is the date part.
    msg.SetTimeStamp(TTimeStamp{45296789, 739000});
    EXPECT_EQ(plainLink.RoundTrip(protocol::kKindPlain, msg.AsTransportPacket()), 1);
    EXPECT_EQ(colourLink.RoundTrip(protocol::kKindPlain, msg.AsTransportPacket()), 1);
    EXPECT_TRUE(plain.WaitForViewer(c.Plain)) << plain.Viewer();
    EXPECT_TRUE(coloured.WaitForViewer(c.Coloured)) << coloured.Viewer();
  }
  // Without --color=always, no escape byte at all may reach the piped output.
  EXPECT_THAT(plain.Viewer(), Not(HasSubstr("\x1b")));
}

// ---------------------------------------------------------------------------
// Hostile input

class QMDispatcherHostileTest : public QMDispatcherTest,
                                public ::testing::WithParamInterface<Transport> {};

// Every bad frame is answered 0, after which a good compressed frame on the same link is answered
// 1 and a logger on the other transport still gets its message through.
TEST_P(QMDispatcherHostileTest, BadFramesAreAnsweredZeroAndTheLinkKeepsWorking) {
  const std::string good = Packet(qmmInfo, "", "good");
  const std::string compressed = Compress(good);
  // Well-formed compressed data that stays small while sent but whose decompressed size exceeds
  // kMaxPayload, so it can only be refused while or after inflating.
  const std::string bomb =
      Compress("<BOM>" + std::string(protocol::kMaxPayload + 1, 'A') + "<EOM>");
  // Cases: unknown kinds with and without payload, an empty payload, data that is not zlib, zlib
  // cut in half or followed by extra bytes, the oversize bomb, a non-numeric MsgType, and packet
  // text without the <BOM> and <EOM> markers.
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"unknown kind", Frame(0x7F000006, good)},
      {"unknown kind, empty", Frame(0x12345678, "")},
      {"empty payload", Frame(protocol::kKindPlain, "")},
      {"not zlib", Frame(protocol::kKindCompressed, "definitely not zlib")},
      {"truncated zlib",
       Frame(protocol::kKindCompressed, compressed.substr(0, compressed.size() / 2))},
      {"zlib with trailing bytes", Frame(protocol::kKindCompressed, compressed + "xx")},
      {"zlib bomb", Frame(protocol::kKindCompressed, bomb)},
      {"non-numeric field", Frame(protocol::kKindPlain, "<BOM>MsgType=abc|MsgText=x<EOM>")},
      {"unframed text", Frame(protocol::kKindPlain, "MsgType=0|MsgText=x")},
  };
  RawLink link = Link(GetParam());
  // The bystander uses the other transport, showing that bad frames on one link do not disturb
  // other clients.
  auto bystander = MakeLogger(GetParam() == Transport::Tcp ? Transport::Local : Transport::Tcp);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Send and Reply are split so that the 0 is read as the answer to exactly this frame.
    ASSERT_TRUE(link.Send(c.Bytes));
    EXPECT_EQ(link.Reply(), 0);
    EXPECT_EQ(link.RoundTrip(protocol::kKindCompressed, compressed), 1);
    bystander->SendMsgDetails(qmmNote, qmmText, std::string("bystander after ") + c.Name,
                              std::vector<std::string>{}, "");
    EXPECT_TRUE(bystander->Enabled());
  }
  // The bystander line of the last case shows that every earlier case was processed without the
  // dispatcher stopping.
  EXPECT_TRUE(dispatcher->WaitForViewer("Note: bystander after unframed text\n"));
}

// A header whose length is negative or above kMaxPayload is answered 0 and that connection is
// closed by the dispatcher, while a new link is still served.
TEST_P(QMDispatcherHostileTest, ImpossibleLengthEndsTheLinkOnly) {
  for (const std::int32_t length : {-1, protocol::kMaxPayload + 1, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(length);
    // A fresh link for each length, because the previous one has been closed.
    RawLink link = Link(GetParam());
    // Only the header is sent; the dispatcher must refuse on the length alone without waiting for
    // any payload.
    ASSERT_TRUE(link.Send(Header(protocol::kKindPlain, length)));
    EXPECT_EQ(link.Reply(), 0);
    EXPECT_TRUE(link.ClosedByPeer());
    RawLink other = Link(GetParam());
    EXPECT_EQ(other.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "", "still serving")), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(BothTransports, QMDispatcherHostileTest,
                         ::testing::Values(Transport::Local, Transport::Tcp), [](const auto& info) {
                           return info.param == Transport::Tcp ? "Tcp" : "Local";
                         });

// A TCP client stuck in the middle of a header must not block a local client, and the rest of its
// frame, fed in one byte at a time, must still become one message.
TEST_F(QMDispatcherTest, StalledClientDoesNotHoldUpOthersAndFramesMayComeInPieces) {
  const std::string frame = Frame(protocol::kKindPlain, Packet(qmmInfo, "", "in pieces"));
  RawLink slow = Link(Transport::Tcp);
  ASSERT_TRUE(slow.Send(frame.substr(0, 3)));  // not even a whole header

  auto other = MakeLogger(Transport::Local);
  other->SendMsgDetails(qmmInfo, qmmText, "not held up", std::vector<std::string>{}, "");
  EXPECT_TRUE(other->Enabled());
  ASSERT_TRUE(dispatcher->WaitForViewer("Info: not held up\n"));

  // One write per remaining byte, so header and payload have to be put together across many reads.
  for (std::size_t i = 3; i < frame.size(); ++i) ASSERT_TRUE(slow.Send(frame.substr(i, 1)));
  EXPECT_EQ(slow.Reply(), 1);
  EXPECT_TRUE(dispatcher->WaitForViewer("Info: in pieces\n"));

  // Frames written together are answered in order.
  RawLink batch = Link(Transport::Local);
  // One write carrying three frames, the middle one of an unknown kind; the answers 1, 0, 1 show
  // that a refused frame neither drops nor reorders its neighbours.
  ASSERT_TRUE(batch.Send(Frame(protocol::kKindPlain, Packet(qmmInfo, "", "b1")) +
                         Frame(0x7F000000, "zz") +
                         Frame(protocol::kKindPlain, Packet(qmmInfo, "", "b3"))));
  EXPECT_EQ(batch.Reply(), 1);
  EXPECT_EQ(batch.Reply(), 0);
  EXPECT_EQ(batch.Reply(), 1);
}

// Sixty links, local for even i and TCP for odd, each hold the first 20 bytes of a frame before
// any frame is finished, so the dispatcher must keep that many partial frames at once.
TEST_F(QMDispatcherTest, ServesManyClientsAtOnce) {
  constexpr int kClients = 60;
  std::vector<RawLink> links;
  std::vector<std::string> frames;
  for (int i = 0; i < kClients; ++i) {
    links.push_back(Link(i % 2 ? Transport::Tcp : Transport::Local));
    ASSERT_TRUE(links.back().Connected());
    frames.push_back(
        Frame(protocol::kKindPlain, Packet(qmmInfo, "", "client " + std::to_string(i))));
    ASSERT_TRUE(links.back().Send(frames.back().substr(0, 20)));
  }
  for (int i = 0; i < kClients; ++i) ASSERT_TRUE(links[i].Send(frames[i].substr(20)));
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(links[i].Reply(), 1) << i;
  // The answers above confirm every frame; waiting for the last client's line confirms it also
  // reached the viewer.
  EXPECT_TRUE(dispatcher->WaitForViewer("Info: client " + std::to_string(kClients - 1) + "\n"));
}

// ---------------------------------------------------------------------------
// Start and end

class QMDispatcherSignalTest : public QMDispatcherTest,
                               public ::testing::WithParamInterface<int> {};

// SIGTERM or SIGINT must end the dispatcher with status 0 and remove its socket file, even while a
// client link is still open.
TEST_P(QMDispatcherSignalTest, EndsCleanlyAndRemovesItsSocket) {
  RawLink idle = Link(Transport::Local);  // an open link does not hold it up
  ASSERT_TRUE(fs::exists(dispatcher->SocketPath()));
  dispatcher->Process().Signal(GetParam());
  EXPECT_EQ(dispatcher->Process().Wait(), 0) << dispatcher->Reports();
  EXPECT_FALSE(fs::exists(dispatcher->SocketPath()));
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, QMDispatcherSignalTest, ::testing::Values(SIGTERM, SIGINT));

// A socket file with no listener is replaced by the first dispatcher; a second dispatcher that
// finds the first one answering exits with status 1 and leaves it serving.
TEST(QMDispatcherStartTest, ReplacesOnlyAStaleSocket) {
  ScratchFolder folder;
  const std::string path = folder.Path() + "/dispatcher.sock";
  {  // a socket file nobody listens on, as a dispatcher that was killed leaves it
    // Binding a Unix socket creates its file, and closing it without listen leaves the file behind
    // with nothing to connect to.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copying at most the size minus one keeps the last byte of the zeroed sun_path as the
    // terminator.
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    close(fd);
  }
  DispatcherHarness first(folder.Path());
  ASSERT_TRUE(first.Ready()) << first.Reports();

  DispatcherHarness second(folder.Path());  // the first one answers: leave it be
  EXPECT_EQ(second.Process().Wait(), 1);
  EXPECT_THAT(second.Reports(), HasSubstr("another dispatcher is listening"));
  RawLink link = RawLink::Local(path);
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "", "first still serves")), 1);
}

// A regular file at the socket path makes the dispatcher exit with status 1, and the file must
// keep its content.
TEST(QMDispatcherStartTest, NeverReplacesAFileThatIsNotASocket) {
  ScratchFolder folder;
  const std::string path = folder.Path() + "/dispatcher.sock";
  std::ofstream(path) << "precious";
  DispatcherHarness dispatcher(folder.Path());
  EXPECT_EQ(dispatcher.Process().Wait(), 1);
  EXPECT_THAT(dispatcher.Reports(), HasSubstr("is not a socket"));
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

// Socket folders writable by group or others are refused, sticky bit or not, whether the path
// comes from --socket, with the environment naming the same path, or from
// QUILLMAR_DISPATCHER_SOCKET alone.
TEST(QMDispatcherStartTest, SocketFolderRuleIsTheSameForOptionAndEnvironment) {
  struct Case {
    const char* Name;
    fs::perms Mode;
    bool Accepted;
  };
  const Case kCases[] = {
      {"private", fs::perms(0700), true},
      {"readable by all", fs::perms(0755), true},
      {"writable by group", fs::perms(0775), false},
      {"writable by all, sticky", fs::perms(01777), false},
  };
  ScratchFolder scratch;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const fs::path folder = fs::path(scratch.Path()) / "sockets";
    // Created anew for each mode and removed at the end of the case, so every mode starts from an
    // empty folder.
    fs::create_directory(folder);
    fs::permissions(folder, c.Mode);
    const std::string path = (folder / "d.sock").string();
    for (const bool viaOption : {true, false}) {
      std::vector<std::string> argv = {QUILLMAR_DISPATCHER_BIN, "--tcp-port", "0"};
      if (viaOption) argv.insert(argv.end(), {"--socket", path});
      ChildProcess process(argv, {}, {"QUILLMAR_DISPATCHER_SOCKET=" + path});
      // An accepted folder is proven by the "listening on" report and then ended with SIGTERM and
      // status 0; a refused one exits by itself with status 1.
      if (c.Accepted) {
        EXPECT_TRUE(process.WaitFor(ChildProcess::Err, "listening on " + path))
            << process.Text(ChildProcess::Err);
        process.Signal(SIGTERM);
        EXPECT_EQ(process.Wait(), 0);
      } else {
        EXPECT_EQ(process.Wait(), 1) << viaOption;
        EXPECT_THAT(process.Text(ChildProcess::Err), HasSubstr("is writable by other users"));
      }
    }
    fs::remove_all(folder);
  }
}

// --help exits 0 and each usage error exits 2; the expected text may appear on either stream, so
// both are searched. 70000 lies above the largest TCP port, 65535.
TEST(QMDispatcherStartTest, CommandLine) {
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Shows;
  } cases[] = {
      {{"--help"}, 0, "--tcp-port PORT"},
      {{"--tcp-port", "70000"}, 2, "--tcp-port needs a number"},
      {{"--tcp-port"}, 2, "--tcp-port needs a value"},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--no-tcp=yes"}, 2, "--no-tcp takes no value"},
      {{"--color=sometimes"}, 2, "--color needs auto, always or never"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {QUILLMAR_DISPATCHER_BIN};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    ChildProcess process(argv);
    EXPECT_EQ(process.Wait(), c.Status) << c.Args[0];
    EXPECT_THAT(process.Text(ChildProcess::Out) + process.Text(ChildProcess::Err),
                HasSubstr(c.Shows));
  }
}

}  // namespace
}  // namespace quillmar::test
