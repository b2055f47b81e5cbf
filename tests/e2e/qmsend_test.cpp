// qmsend, run as a child process against the real QMDispatcher.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Colors.h>

#include <fstream>

#include "support/DispatcherHarness.h"
#include "support/FakeDispatcher.h"

namespace quillmar::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the qmsend tool as a child process against a real QMDispatcher started for each test, and
// checks its exit status, its standard output and error, and what the dispatcher shows or writes.
// QMSend puts the binary in front of the arguments, passes the socket and a config folder through
// the environment, and waits for the child to end. The tests cover the argument forms, local and
// TCP delivery, file destinations, exit status 1 for undelivered messages or unreadable details
// and 2 for rejected arguments, help and version output, messages read line by line from standard
// input, and --print-packet, whose output DecodePacket reads back field by field.
struct RunResult {
  int Status;
  std::string Out;
  std::string Err;
};

// Each test gets its own scratch folder and dispatcher; SetUp aborts the test with the harness
// reports when the dispatcher never became ready.
class QMSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatcher = std::make_unique<DispatcherHarness>(folder.Path());
    ASSERT_TRUE(dispatcher->Ready()) << dispatcher->Reports();
  }

  // Runs qmsend with Args; the local socket is the test dispatcher's unless
  // SocketPath says otherwise, and nothing is ever started on demand.
  RunResult QMSend(std::vector<std::string> Args, std::string_view Stdin = {},
                   std::string SocketPath = "") {
    Args.insert(Args.begin(), QUILLMAR_QMSEND_BIN);
    ChildProcess process(Args, Stdin,
                         {"QUILLMAR_DISPATCHER_SOCKET=" +
                              (SocketPath.empty() ? dispatcher->SocketPath() : SocketPath),
                          "QUILLMAR_SYSCONFDIR=" + config.Folder()});
    const int status = process.Wait();
    return {status, process.Text(ChildProcess::Out), process.Text(ChildProcess::Err)};
  }

  // The HOST:PORT form that --tcp takes for this test's dispatcher.
  std::string TcpTarget() const { return "127.0.0.1:" + std::to_string(dispatcher->Port()); }

  ScratchFolder folder;
  // Its folder is what QMSend passes as QUILLMAR_SYSCONFDIR, so qmsend reads this config.
  ScopedConfig config{"Dispatcher=/nonexistent/QMDispatcher\n"};
  std::unique_ptr<DispatcherHarness> dispatcher;
};

// Each case must exit 0 and show its line: words after the options are joined with spaces into the
// text, --details - takes lines ending in LF or CR LF from standard input, type names work in any
// case, with the qmm prefix or as a number (shown as TypeN), and -- ends option parsing.
TEST_F(QMSendTest, AcceptedMessagesReachTheViewer) {
  const std::string detailsFile = folder.Path() + "/details.txt";
  std::ofstream(detailsFile) << "from a file\n";
  const struct {
    std::vector<std::string> Args;
    std::string Stdin;
    std::string Shown;
  } cases[] = {
      {{"--type", "warning", "--category", "Backup", "Disk", "almost", "full"},
       "",
       "[Backup] Warning: Disk almost full\n"},
      {{"--details", "-", "--compress", "With details"},
       "l1\nl2\r\n",
       "Info: With details\n    l1\n    l2\n"},
      {{"--tcp", TcpTarget(), "--type=qmmNote", "over", "TCP"}, "", "Note: over TCP\n"},
      {{"--tcp", TcpTarget(), "--compress", "--type=24", "--details-file", detailsFile, "typed"},
       "",
       "Type24: typed\n    from a file\n"},
      {{"--type", "ERROR", "--", "--not-an-option"}, "", "Error: --not-an-option\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = QMSend(c.Args, c.Stdin);
    EXPECT_EQ(run.Status, 0) << c.Shown << run.Err;
    EXPECT_TRUE(dispatcher->WaitForViewer(c.Shown)) << dispatcher->Viewer();
  }
}

// #102030 is stored as CategoryColor 0x302010, the same byte order in which the console test reads
// red from the low byte.
TEST_F(QMSendTest, FileDestinationGetsTheMessage) {
  const std::string file = folder.Path() + "/logs/script.jsonl";
  const RunResult run = QMSend({"--destination", "File[Path=" + file + "]", "--app-name", "Nightly",
                                "--category", "Backup", "--color", "#102030", "done"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::ifstream in(file);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_THAT(line, HasSubstr("\"MsgText\":\"done\""));
  EXPECT_THAT(line, HasSubstr("\"AppName\":\"Nightly\""));
  EXPECT_THAT(line, HasSubstr("\"CategoryColor\":" + std::to_string(0x302010)));
}

// Status 1 means the message could not be delivered or its details file could not be read; status
// 2 means the arguments were rejected, and in no case may a message reach the viewer.
TEST_F(QMSendTest, ExitStatusTellsNotAcceptedFromUsageErrors) {
  // A port that was just free: nothing listens there.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  // getsockname reads back the port that the system picked for the zero port in addr.
  getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  // Closing frees the port again, so a connect to it should find no listener.
  close(probe);
  const std::string closedPort = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  // Cases include a bracketed IPv6 target, a port above 65535, --details-file - with no text so
  // standard input would have to supply both, 91 as a type number that is refused, and -p without
  // a value reported under its long name --type.
  const struct {
    std::vector<std::string> Args;
    std::string SocketPath;
    int Status;
    std::string Says;
  } cases[] = {
      {{"--tcp", closedPort, "nobody listens"}, "", 1, "could not be reached at TCP " + closedPort},
      {{"nobody listens"}, folder.Path() + "/none.sock", 1,
       "could not be reached at socket " + folder.Path() + "/none.sock"},
      {{"-n", "[::1]:1", "nobody listens"}, "", 1, "could not be reached at TCP [::1]:1"},
      {{"--details-file", folder.Path() + "/missing.txt", "x"}, "", 1,
       "cannot read " + folder.Path() + "/missing.txt: No such file or directory"},
      {{"--details-file", folder.Path(), "x"}, "", 1, ": Is a directory"},
      {{"--details-file", "-"}, "", 2, "cannot give both the messages and the details"},
      {{"--type", "bogus", "x"}, "", 2, "unknown message type 'bogus'"},
      {{"--type", "91", "x"}, "", 2, "unknown message type '91'"},
      {{"--color", "reddish", "x"}, "", 2, "not a colour: 'reddish'"},
      {{"-x", "x"}, "", 2, "unknown option '-x'"},
      {{"-p"}, "", 2, "--type needs a value"},
      {{"--destination", "Bogus", "x"}, "", 2, "Bogus is not recognized"},
      {{"--destination", "File[Path=/tmp/]", "x"}, "", 2, "FileName parameter"},
      {{"--tcp", "host:99999", "x"}, "", 2, "not a HOST[:PORT]"},
      {{"--category"}, "", 2, "--category needs a value"},
      {{"--nope", "x"}, "", 2, "unknown option '--nope'"},
      {{"--compress=yes", "x"}, "", 2, "--compress takes no value"},
  };
  for (const auto& c : cases) {
    const RunResult run = QMSend(c.Args, {}, c.SocketPath);
    EXPECT_EQ(run.Status, c.Status) << c.Says << ": " << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says));
  }
  // None of the cases whose text is x may have produced a viewer line.
  EXPECT_THAT(dispatcher->Viewer(), Not(HasSubstr("Info: x\n")));
}

// Every option, with its short form where there is one, and the exit status section must appear in
// the --help output.
TEST_F(QMSendTest, HelpDocumentsEveryOption) {
  const RunResult run = QMSend({"--help"});
  EXPECT_EQ(run.Status, 0);
  for (const char* option :
       {"-p, --type", "-d, --details", "--details-file", "-c, --category", "--color",
        "--font-color", "--destination", "-n, --tcp", "--compress", "-t, --app-name",
        "--print-packet", "-V, --version", "Exit status"}) {
    EXPECT_THAT(run.Out, HasSubstr(option));
  }
}

// Both spellings print a single line: the program name, (Quillmar) and a three-part version
// number.
TEST_F(QMSendTest, VersionNamesTheRelease) {
  for (const char* flag : {"--version", "-V"}) {
    const RunResult run = QMSend({flag});
    EXPECT_EQ(run.Status, 0) << flag;
    EXPECT_THAT(run.Out, ::testing::MatchesRegex("qmsend \\(Quillmar\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"));
  }
}

// With no text arguments, each non-empty standard input line, ending in LF or CR LF, becomes its
// own message with the same options.
TEST_F(QMSendTest, WithoutTextEachLineOfStandardInputIsAMessage) {
  const RunResult run = QMSend({"-p", "warn", "-c", "Batch"}, "first line\n\nsecond line\r\n");
  ASSERT_EQ(run.Status, 0) << run.Err;
  ASSERT_TRUE(dispatcher->WaitForViewer("[Batch] Warning: second line\n")) << dispatcher->Viewer();
  const std::string viewer = dispatcher->Viewer();
  EXPECT_THAT(viewer, HasSubstr("[Batch] Warning: first line\n"));
  EXPECT_THAT(viewer, Not(HasSubstr("Warning: \n")));  // blank lines are skipped
  // A dispatcher that is gone ends the run with the first refused line.
  const RunResult gone = QMSend({}, "a\nb\n", folder.Path() + "/none.sock");
  EXPECT_EQ(gone.Status, 1);
  EXPECT_THAT(gone.Err, HasSubstr("none.sock"));
}

// Reads the fields back from --print-packet output: debug maps to qmmNote, warn and ERR to warning
// and error, -p takes a value glued on, AppName defaults to qmsend, colours take short names or
// full cl identifiers, and unset colours stay a white background with a black font.
TEST_F(QMSendTest, ShortOptionsTypeAliasesAndColourNames) {
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::int32_t Type;
    std::string AppName;
    TColor Color;
    TColor FontColor;
  };
  const TColor white = TColor(0xFFFFFF), black = TColor(0);
  const Case kCases[] = {
      {"debug is a note", {"-p", "debug"}, qmmNote, "qmsend", white, black},
      {"warn, value glued on", {"-pwarn"}, qmmWarning, "qmsend", white, black},
      {"err in capitals", {"--type=ERR"}, qmmError, "qmsend", white, black},
      {"info", {"-p", "info", "-t", "Nightly"}, qmmInfo, "Nightly", white, black},
      {"short colour names", {"--color", "red", "--font-color", "orange"}, qmmInfo, "qmsend",
       clRed, clWebOrange},
      {"full identifiers", {"--color=clWebOrange", "--font-color=clBtnFace"}, qmmInfo, "qmsend",
       clWebOrange, clBtnFace},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {"--print-packet", "-c", "Cat", "text"});
    const RunResult run = QMSend(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Drops the line break that --print-packet adds after the packet.
    const TQuillmarMessage msg = DecodePacket(run.Out.substr(0, run.Out.size() - 1));
    EXPECT_EQ(msg.MsgType(), c.Type);
    EXPECT_EQ(msg.AppName(), c.AppName);
    EXPECT_EQ(msg.Category(), "Cat");
    EXPECT_EQ(msg.CategoryColor(), c.Color);
    EXPECT_EQ(msg.CategoryFontColor(), c.FontColor);
  }
}

// Succeeds with a socket path nobody listens on, because --print-packet prints the packet instead
// of sending it.
TEST_F(QMSendTest, PrintPacketPrintsTheMessageWithoutSending) {
  const RunResult run =
      QMSend({"--print-packet", "--type", "warning", "--category", "Cat", "--color", "#102030",
              "--font-color", "255", "--details", "-", "hello", "world"},
             "d1\nd2\n", folder.Path() + "/none.sock");
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The packet as it would travel (details keep their CR LF), then a line break.
  ASSERT_THAT(run.Out, ::testing::StartsWith("<BOM>"));
  ASSERT_THAT(run.Out, ::testing::EndsWith("<EOM>\n"));
  const TQuillmarMessage msg = DecodePacket(run.Out.substr(0, run.Out.size() - 1));
  EXPECT_EQ(msg.MsgType(), qmmWarning);
  EXPECT_EQ(msg.MsgText(), "hello world");
  EXPECT_EQ(msg.Details(), "d1\r\nd2\r\n");
  EXPECT_EQ(msg.Category(), "Cat");
  // #102030 again arrives as 0x302010, while the plain number 255 is taken as the value itself.
  EXPECT_EQ(msg.CategoryColor(), TColor(0x302010));
  EXPECT_EQ(msg.CategoryFontColor(), TColor(255));
  EXPECT_EQ(msg.AppName(), "qmsend");
}

}  // namespace
}  // namespace quillmar::test
