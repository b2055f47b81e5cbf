// The real QMDispatcher set up by its configuration file, and started the
// way systemd starts it: with its listening socket handed over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quillmar/QuillmarMessage.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "support/DispatcherHarness.h"

namespace quillmar::test {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Builds the transport packet of a message carrying only a type, a dispatch ID and a text.
std::string Packet(std::int32_t Type, std::string_view DispatchID, std::string_view Text) {
  TQuillmarMessage msg;
  msg.SetMsgType(Type);
  msg.SetDispatchID(DispatchID);
  msg.SetMsgText(Text);
  return msg.AsTransportPacket();
}

// Aliases come from the user's file, options from it too unless the command
// line says otherwise, and a file holds every line once the dispatcher ends.
TEST(QMDispatcherConfigTest, AliasesAndSettingsComeFromTheUsersFile) {
  ScratchFolder folder;
  fs::create_directories(folder.Path() + "/home/quillmar");
  // The file sets a TCP address and port 1 and declares two aliases: audit sends to the rotated
  // alias and to the viewer, and rotated names a file under the logs folder kept in at most three
  // extra parts.
  std::ofstream(folder.Path() + "/home/quillmar/dispatcher.conf")
      << "tcp-address = localhost\ntcp-port = 1\n"
         "[aliases]\naudit = Alias[Name=rotated],Viewer\n"
         "rotated = File[Path=$(Logs)\\audit;MaxSize=1;MaxParts=3]\n";
  DispatcherHarness dispatcher(folder.Path(), {}, ChildProcess::TOutput::Keep,
                               QUILLMAR_DISPATCHER_BIN,
                               {"XDG_CONFIG_HOME=" + folder.Path() + "/home",
                                "XDG_STATE_HOME=" + folder.Path() + "/state"});
  ASSERT_TRUE(dispatcher.Ready()) << dispatcher.Reports();
  // The address must come from the file, while the port expected is the one the harness reports
  // rather than the file's 1.
  EXPECT_THAT(dispatcher.Reports(), HasSubstr("and localhost port " +
                                              std::to_string(dispatcher.Port())));

  RawLink link = RawLink::Local(dispatcher.SocketPath());
  // The capitalised Audit still has to reach the file's audit entry, as the file checks below
  // expect.
  ASSERT_EQ(link.RoundTrip(protocol::kKindPlain,
                           Packet(qmmRegisterDestination, "ID-A", "Alias[Name=Audit]")),
            1);
  // Twelve texts of over 200 bytes each add up to more than one part may hold, so they are spread
  // across the rotated files.
  const std::string filler(200, 'x');
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(link.RoundTrip(protocol::kKindPlain,
                             Packet(qmmInfo, "ID-A", "n" + std::to_string(i) + filler)),
              1);
  }
  // Waiting for the last text on the viewer shows every message was handled before the stop
  // signal.
  ASSERT_TRUE(dispatcher.WaitForViewer("Info: n11"));
  dispatcher.Process().Signal(SIGTERM);
  ASSERT_EQ(dispatcher.Process().Wait(), 0) << dispatcher.Reports();

  const std::string base = folder.Path() + "/state/quillmar/logs/audit.qlog.jsonl";
  std::vector<std::string> lines;
  // The parts are read oldest first, from .3 down to the live file, so the last line collected is
  // the newest one written.
  for (const std::string& part : {base + ".3", base + ".2", base + ".1", base}) {
    ASSERT_TRUE(fs::exists(part)) << part;
    EXPECT_LE(fs::file_size(part), 1024u);
    for (const std::string& line : WaitForLines(part, 0)) lines.push_back(line);
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), HasSubstr("\"n11"));
}

TEST(QMDispatcherConfigTest, BadConfigurationStopsTheStartWithItsLine) {
  ScratchFolder folder;
  std::ofstream(folder.Path() + "/bad.conf") << "max-viewers = 3\nmax-viewers = none\n";
  ChildProcess p({QUILLMAR_DISPATCHER_BIN, "--config", folder.Path() + "/bad.conf"});
  EXPECT_EQ(p.Wait(), 2);
  EXPECT_THAT(p.Text(ChildProcess::Err), HasSubstr("bad.conf:2: --max-viewers needs a number"));
}

// systemd passes the socket as descriptor 3 with LISTEN_FDS=1 and LISTEN_PID
// naming the service; the shell's exec keeps its pid for the dispatcher.
TEST(QMDispatcherConfigTest, ServesTheSocketSystemdPassesAndLeavesItsFile) {
  ScratchFolder folder;
  const std::string path = folder.Path() + "/activated.sock";
  // The socket is created without close-on-exec, so the shell inherits it and its redirection can
  // copy it onto descriptor 3.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);  // inherited on purpose
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address was zero-initialised and at most one byte short of sun_path is copied, so the path
  // always ends in a terminating zero.
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  // The word after the script becomes $0, which is the dispatcher binary. TCP is turned off so the
  // handed-over socket is the only listener.
  const std::string script = "LISTEN_PID=$$ LISTEN_FDS=1 exec \"$0\" --no-tcp 3<&" +
                             std::to_string(listener);
  // Both configuration locations point at the scratch folder, which holds no configuration file.
  ChildProcess dispatcher({"/bin/sh", "-c", script, QUILLMAR_DISPATCHER_BIN}, {},
                          {"XDG_CONFIG_HOME=" + folder.Path(), "QUILLMAR_SYSCONFDIR=" + folder.Path()});
  // The parent's copy is closed only after the spawn, leaving the dispatcher as the only holder of
  // the listener.
  close(listener);
  ASSERT_TRUE(dispatcher.WaitFor(ChildProcess::Err, "1 sockets from systemd"))
      << dispatcher.Text(ChildProcess::Err);

  RawLink link = RawLink::Local(path);
  ASSERT_TRUE(link.Connected());
  EXPECT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "", "activated")), 1);
  EXPECT_TRUE(dispatcher.WaitFor(ChildProcess::Out, "Info: activated"));
  dispatcher.Signal(SIGTERM);
  EXPECT_EQ(dispatcher.Wait(), 0);
  // The socket file has to survive the dispatcher's stop, because the dispatcher was handed that
  // socket rather than creating it.
  EXPECT_TRUE(fs::exists(path));
}

}  // namespace
}  // namespace quillmar::test
