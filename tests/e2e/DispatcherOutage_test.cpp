// The library against a real QMDispatcher that restarts or stops answering:
// where the messages end up, and how long a sending thread and the shut-down
// are held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/DispatcherHarness.h"
#include "support/FakeDispatcher.h"
#include "support/WiredLogger.h"

namespace quillmar::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

enum class Transport { Local, Tcp };

struct Case {
  const char* Name;
  Transport Via;
};

const Case kCases[] = {{"Local", Transport::Local}, {"Tcp", Transport::Tcp}};

void PrintTo(const Case& C, std::ostream* Out) { *Out << C.Name; }

double Seconds(Clock::duration D) { return std::chrono::duration<double>(D).count(); }

class DispatcherOutageTest : public ::testing::TestWithParam<Case> {
 protected:
  // A dispatcher on the fixture's folder; the TCP port of the first one is
  // kept, so that a restart listens where the first one did.
  std::unique_ptr<DispatcherHarness> StartDispatcher() {
    std::vector<std::string> args;
    if (port_ != 0) args = {"--tcp-port", std::to_string(port_)};
    auto dispatcher = std::make_unique<DispatcherHarness>(folder_.Path(), args);
    port_ = dispatcher->Port();
    return dispatcher;
  }

  // The transport under test, pointed at the fixture's dispatcher.
  std::unique_ptr<TQuillmarConnection> MakeConnection() const {
    if (GetParam().Via == Transport::Tcp)
      return std::make_unique<TQuillmarTcpConnection>("127.0.0.1", port_);
    return std::make_unique<TQuillmarCopyDataConnection>();
  }

  ScratchFolder folder_;
  ScopedConfig config_{"Dispatcher=/nonexistent/QMDispatcher\n"};  // never start one
  ScopedEnv socket_{"QUILLMAR_DISPATCHER_SOCKET", folder_.Path() + "/dispatcher.sock"};
  std::uint16_t port_ = 0;
};

// A restarted dispatcher has never seen the logger's registration: unless it
// is made again, the File logger's messages land on the viewer while every
// send reports success.
TEST_P(DispatcherOutageTest, FileDestinationKeepsEveryMessageAcrossARestart) {
  auto dispatcher = StartDispatcher();
  ASSERT_TRUE(dispatcher->Ready()) << dispatcher->Reports();
  TQuillmarDestination file;
  file.SetAsString("File[Path=" + folder_.Path() + "/app]");
  TTestLogger logger;
  logger.SetDestination(&file);
  logger.UseConnection(MakeConnection());

  constexpr int kEach = 25;
  std::vector<std::string> texts;
  int accepted = 0;
  for (int i = 0; i < 2 * kEach; ++i) {
    if (i == kEach) {  // the restart, between two sends
      dispatcher->Process().Signal(SIGTERM);
      ASSERT_EQ(dispatcher->Process().Wait(), 0) << dispatcher->Reports();
      dispatcher = StartDispatcher();
      ASSERT_TRUE(dispatcher->Ready()) << dispatcher->Reports();
    }
    texts.push_back("entry " + std::to_string(i));
    accepted += logger.SendText(texts.back()) != 0;
  }
  EXPECT_EQ(accepted, 2 * kEach);

  // A viewer message behind them: once it shows, the viewer has had all.
  TTestLogger marker;
  marker.UseConnection(MakeConnection());
  ASSERT_NE(marker.SendText("marker"), 0);
  ASSERT_TRUE(dispatcher->WaitForViewer("Info: marker\n")) << dispatcher->Viewer();
  EXPECT_THAT(dispatcher->Viewer(), Not(HasSubstr("entry ")));

  const std::vector<std::string> lines = WaitForLines(folder_.Path() + "/app.qlog.jsonl", texts.size());
  ASSERT_EQ(lines.size(), texts.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_THAT(lines[i], HasSubstr("\"MsgText\":\"" + texts[i] + "\"")) << i;
}

// A dispatcher that takes frames and never answers (stopped by SIGSTOP):
// the send waits one reply time-out and gives 0; the withdrawals sent when
// the connection is destroyed do not wait for another one.
TEST_P(DispatcherOutageTest, StoppedDispatcherHoldsOneSendForOneTimeoutAndNotTheShutDown) {
  auto dispatcher = StartDispatcher();
  ASSERT_TRUE(dispatcher->Ready()) << dispatcher->Reports();
  auto connection = MakeConnection();
  const auto timeout = GetParam().Via == Transport::Tcp
                           ? static_cast<TQuillmarTcpConnection&>(*connection).ReplyTimeout()
                           : static_cast<TQuillmarCopyDataConnection&>(*connection).ReplyTimeout();
  TTestLogger logger;
  logger.UseConnection(std::move(connection));
  ASSERT_NE(logger.SendText("before"), 0);

  dispatcher->Process().Signal(SIGSTOP);
  const auto sendStart = Clock::now();
  const std::int32_t reply = logger.SendText("into a stopped dispatcher");
  const auto sendTime = Clock::now() - sendStart;
  const bool enabled = logger.Enabled();
  const auto shutDownStart = Clock::now();
  logger.UseQuillmarManagerConnection();  // destroys the connection: withdrawals
  const auto shutDownTime = Clock::now() - shutDownStart;
  dispatcher->Process().Signal(SIGCONT);

  EXPECT_EQ(reply, 0);
  EXPECT_FALSE(enabled);
  RecordProperty("reply_timeout_s", std::to_string(Seconds(timeout)));
  RecordProperty("send_stall_s", std::to_string(Seconds(sendTime)));
  RecordProperty("shut_down_s", std::to_string(Seconds(shutDownTime)));
  std::printf("reply time-out %.3f s: send held %.3f s, shut-down %.3f s\n", Seconds(timeout),
              Seconds(sendTime), Seconds(shutDownTime));
  // Loose bounds: a loaded machine may be slow, but never a second time-out.
  EXPECT_LE(timeout, 2s);
  EXPECT_LT(sendTime, 2 * timeout + 1s);
  EXPECT_LT(shutDownTime, timeout);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, DispatcherOutageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quillmar::test
