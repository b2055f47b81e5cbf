// QMDispatcher handing messages on over the network: to a second real
// QMDispatcher over TCP (which writes them to its log file), to an OTLP/HTTP
// receiver, and to a real rsyslog as RFC 5424 records.
#include <gtest/gtest.h>
#include <quillmar/QuillmarMessage.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <thread>

#include "support/DispatcherHarness.h"
#include "support/LoopbackHttp.h"
#include "support/OtlpShape.h"
#include "support/SilentListener.h"

namespace quillmar::test {
namespace {

using namespace std::chrono_literals;

std::string Packet(std::int32_t Type, std::string_view DispatchID, std::string_view Text) {
  TQuillmarMessage msg;
  msg.SetMsgType(Type);
  msg.SetDispatchID(DispatchID);
  msg.SetMsgText(Text);
  msg.SetAppName("ForwardTest");
  msg.SetCategory("net");
  return msg.AsTransportPacket();
}

// Polls Done every 50 ms until it holds or Timeout passes.
bool Eventually(const std::function<bool()>& Done, std::chrono::milliseconds Timeout) {
  const auto end = std::chrono::steady_clock::now() + Timeout;
  while (!Done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::size_t CountLines(const std::string& path) {
  std::ifstream in(path);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// Each MsgText of the JSON lines in Path, with how often it is there.
std::map<std::string, int> TextsIn(const std::string& path) {
  std::map<std::string, int> texts;
  std::ifstream in(path);
  const std::regex re("\"MsgText\":\"([^\"]*)\"");
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, re)) ++texts[m[1]];
  }
  return texts;
}

// The last "N lost in all" the reports hold; 0 when none.
std::size_t LostInAll(const std::string& reports) {
  std::size_t lost = 0;
  const std::regex re("([0-9]+) lost in all");
  for (auto it = std::sregex_iterator(reports.begin(), reports.end(), re);
       it != std::sregex_iterator(); ++it) {
    lost = std::stoul((*it)[1]);
  }
  return lost;
}

// A loopback port nothing listens on right now.
std::uint16_t FreePort(int Type = SOCK_STREAM) {
  const int fd = socket(AF_INET, Type | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class Sender {
 public:
  Sender(std::uint16_t Port, const std::string& Destination) : FLink(RawLink::Tcp(Port)) {
    Registered = FLink.RoundTrip(protocol::kKindPlain,
                                 Packet(qmmRegisterDestination, "ID-F", Destination)) == 1;
  }
  // Sends Count messages "<Prefix> <i>"; how many the dispatcher accepted.
  int Send(int Count, const std::string& Prefix, std::int32_t Type = qmmInfo) {
    int accepted = 0;
    for (int i = 0; i < Count; ++i) {
      const std::string text = Prefix + " " + std::to_string(i);
      accepted += FLink.RoundTrip(protocol::kKindPlain, Packet(Type, "ID-F", text)) == 1;
    }
    return accepted;
  }
  bool Registered = false;

 private:
  RawLink FLink;
};

TEST(DispatcherForwardingTest, RemoteDispatcherWritesWhatWasForwardedAndLossAcrossItsRestartIsCounted) {
  ScratchFolder folderA, folderB;
  const std::uint16_t portB = FreePort();
  auto b = std::make_unique<DispatcherHarness>(folderB.Path(),
                                               std::vector<std::string>{"--tcp-port", std::to_string(portB)});
  ASSERT_TRUE(b->Ready()) << b->Reports();
  DispatcherHarness a(folderA.Path(), {"--forward-queue", "200"});
  ASSERT_TRUE(a.Ready()) << a.Reports();
  const std::string file = folderB.Path() + "/forwarded.jsonl";
  Sender sender(a.Port(), "TCP[Host=127.0.0.1;Port=" + std::to_string(portB) +
                              ";RemoteDestinationDetails=File[Path=" + file + "]]");
  ASSERT_TRUE(sender.Registered) << a.Reports();

  ASSERT_EQ(sender.Send(100, "before"), 100);
  ASSERT_TRUE(Eventually([&] { return CountLines(file) == 100; }, 20s))
      << CountLines(file) << a.Reports();
  std::ifstream first(file);
  std::string line;
  std::getline(first, line);
  EXPECT_NE(line.find("\"MsgText\":\"before 0\""), std::string::npos) << line;
  EXPECT_NE(line.find("\"AppName\":\"ForwardTest\""), std::string::npos) << line;

  // B goes away; A keeps answering at once and holds what its queue takes.
  b->Process().Signal(SIGTERM);
  ASSERT_EQ(b->Process().Wait(), 0);
  b.reset();
  EXPECT_EQ(sender.Send(400, "while down"), 400);
  ASSERT_TRUE(a.WaitForReport("cannot reach the remote")) << a.Reports();
  ASSERT_TRUE(a.WaitForReport("queue full (--forward-queue 200)")) << a.Reports();

  b = std::make_unique<DispatcherHarness>(folderB.Path(),
                                          std::vector<std::string>{"--tcp-port", std::to_string(portB)});
  ASSERT_TRUE(b->Ready()) << b->Reports();
  EXPECT_EQ(sender.Send(100, "after"), 100);
  // Every message is in B's file or in A's count of lost ones, never both:
  // A counted only what its full queue turned away, which never left it.
  std::map<std::string, int> written;
  const bool balanced = Eventually(
      [&] {
        written = TextsIn(file);
        return written.size() + LostInAll(a.Reports()) == 600;
      },
      30s);
  EXPECT_TRUE(balanced) << written.size() << " written, reports:\n" << a.Reports();
  EXPECT_GE(LostInAll(a.Reports()), 200u);  // 400 less what the queue holds
  EXPECT_TRUE(a.WaitForReport("reached again")) << a.Reports();
  // At least once: a frame goes out again on the next link only when the
  // last one ended before its reply came, so only what the first B took can
  // be there twice; nothing sent after it went away is.
  for (const auto& [text, count] : written) {
    SCOPED_TRACE(text);
    EXPECT_LE(count, text.starts_with("before") ? 2 : 1);
  }
}

// A route that forwards and also writes a file of its own, or shows on the
// viewer: every place gets each message once, in order.
TEST(DispatcherForwardingTest, ForwardingBesideOtherPlacesDeliversToEach) {
  struct Case {
    const char* Name;
    bool OwnFile;
    bool Viewer;
  };
  const Case kCases[] = {
      {"remote and a file", true, false},
      {"remote and the viewer", false, true},
      {"remote, a file and the viewer", true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder folderA, folderB;
    DispatcherHarness b(folderB.Path());
    ASSERT_TRUE(b.Ready()) << b.Reports();
    DispatcherHarness a(folderA.Path());
    ASSERT_TRUE(a.Ready()) << a.Reports();
    const std::string remoteFile = folderB.Path() + "/forwarded.jsonl";
    const std::string ownFile = folderA.Path() + "/own.jsonl";
    std::string destination = "TCP[Host=127.0.0.1;Port=" + std::to_string(b.Port()) +
                              ";RemoteDestinationDetails=File[Path=" + remoteFile + "]]";
    if (c.OwnFile) destination += ",File[Path=" + ownFile + "]";
    if (c.Viewer) destination += ",Viewer";
    Sender sender(a.Port(), destination);
    ASSERT_TRUE(sender.Registered) << a.Reports();
    constexpr int kCount = 50;
    ASSERT_EQ(sender.Send(kCount, "both"), kCount);

    std::vector<std::string> places = {remoteFile};
    if (c.OwnFile) places.push_back(ownFile);
    for (const std::string& place : places) {
      SCOPED_TRACE(place);
      ASSERT_TRUE(Eventually([&] { return CountLines(place) >= kCount; }, 20s))
          << CountLines(place) << a.Reports();
      std::ifstream in(place);
      std::string line;
      for (int i = 0; i < kCount && std::getline(in, line); ++i)
        EXPECT_NE(line.find("\"MsgText\":\"both " + std::to_string(i) + "\""), std::string::npos)
            << line;
      EXPECT_EQ(CountLines(place), static_cast<std::size_t>(kCount));
    }
    if (c.Viewer) {
      EXPECT_TRUE(a.WaitForViewer("both " + std::to_string(kCount - 1))) << a.Reports();
    }
  }
}

TEST(DispatcherForwardingTest, LoopAnswersOtherSendersWhileAnOutletToASilentRemoteCloses) {
  ScratchFolder folder;
  SilentListener silent;
  DispatcherHarness a(folder.Path());
  ASSERT_TRUE(a.Ready()) << a.Reports();
  auto leaving = std::make_unique<Sender>(
      a.Port(), "TCP[Host=127.0.0.1;Port=" + std::to_string(silent.Port()) + "]");
  ASSERT_TRUE(leaving->Registered) << a.Reports();
  ASSERT_EQ(leaving->Send(3, "never answered"), 3);
  ASSERT_TRUE(Eventually([&] { return silent.Accepted() > 0; }, 10s)) << a.Reports();

  // Its link ends, and with it the only registration of the outlet, whose
  // grace (2 s) to see its messages answered starts now.
  leaving.reset();
  ASSERT_TRUE(a.WaitForReport("closing; up to 3 messages")) << a.Reports();
  Sender other(a.Port(), "Viewer");
  EXPECT_TRUE(other.Registered);
  EXPECT_EQ(other.Send(20, "meanwhile"), 20);
  EXPECT_EQ(a.Reports().find("lost in all"), std::string::npos)
      << "the loop answered only once the outlet had closed:\n" << a.Reports();

  // Then the close ends and counts the messages, not the registration.
  ASSERT_TRUE(a.WaitForReport("3 sent but not answered when the outlet closed")) << a.Reports();
  EXPECT_EQ(LostInAll(a.Reports()), 3u);
}

TEST(DispatcherForwardingTest, HttpDestinationPostsOtlpLogs) {
  ScratchFolder folder;
  LoopbackHttp receiver;
  DispatcherHarness a(folder.Path());
  ASSERT_TRUE(a.Ready()) << a.Reports();
  Sender sender(a.Port(), "HTTP[URL=http://127.0.0.1:" + std::to_string(receiver.Port()) +
                              "/v1/logs;Alias=x]");
  ASSERT_TRUE(sender.Registered) << a.Reports();
  ASSERT_EQ(sender.Send(3, "warned", qmmWarning), 3);
  ASSERT_EQ(sender.Send(2, "failed", qmmError), 2);
  std::vector<OtlpRecord> rows;
  ASSERT_TRUE(Eventually(
      [&] {
        rows.clear();
        for (const auto& req : receiver.Requests()) {
          for (auto& row : ReadOtlpLogs(req.Body)) rows.push_back(std::move(row));
        }
        return rows.size() >= 5;
      },
      10s));
  ASSERT_EQ(rows.size(), 5u);
  const auto request = receiver.Requests().front();
  EXPECT_EQ(request.Line, "POST /v1/logs HTTP/1.1");
  EXPECT_NE(request.Headers.find("Content-Type: application/json"), std::string::npos);
  EXPECT_EQ(rows[0].Body, "warned 0");
  EXPECT_EQ(rows[0].SeverityText, "Warning");
  EXPECT_EQ(rows[0].SeverityNumber, 13);
  EXPECT_EQ(rows[0].Resource.at("service.name"), "ForwardTest");
  EXPECT_EQ(rows[0].Attributes.at("quillmar.category"), "net");
  EXPECT_EQ(rows[4].Body, "failed 1");
  EXPECT_EQ(rows[4].SeverityNumber, 17);
}

TEST(DispatcherForwardingTest, FailingEndpointIsReportedThroughTheProxyWithoutItsPassword) {
  ScratchFolder folder;
  LoopbackHttp proxy;
  proxy.SetStatus(500);
  DispatcherHarness a(folder.Path());
  ASSERT_TRUE(a.Ready()) << a.Reports();
  Sender sender(a.Port(),
                "HTTP[URL=http://collector.invalid/v1/logs;Alias=x;ProxyServer=127.0.0.1;"
                "ProxyPort=" + std::to_string(proxy.Port()) +
                    ";ProxyUsername=alice;ProxyPassword=s3cr3t-pw]");
  ASSERT_TRUE(sender.Registered) << a.Reports();
  ASSERT_EQ(sender.Send(2, "doomed"), 2);
  ASSERT_TRUE(Eventually([&] { return LostInAll(a.Reports()) == 2; }, 20s)) << a.Reports();
  EXPECT_TRUE(a.WaitForReport("2 endpoint answered 500")) << a.Reports();
  // The first try and three more, each through the proxy with its credentials.
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].Line, "POST http://collector.invalid/v1/logs HTTP/1.1");
  EXPECT_NE(requests[0].Headers.find("Proxy-Authorization: Basic YWxpY2U6czNjcjN0LXB3"),
            std::string::npos)
      << requests[0].Headers;
  EXPECT_EQ(a.Reports().find("s3cr3t-pw"), std::string::npos) << a.Reports();
}

class RsyslogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kRsyslogd)) GTEST_SKIP() << "rsyslogd not installed at " << kRsyslogd;
    port = FreePort();
    output = folder.Path() + "/collected.log";
    const std::string conf = folder.Path() + "/rsyslog.conf";
    std::ofstream(conf)
        << "global(workDirectory=\"" << folder.Path() << "\")\n"
        << "module(load=\"imtcp\")\n"
        << "input(type=\"imtcp\" port=\"" << port << "\" address=\"127.0.0.1\")\n"
        << "template(name=\"fields\" type=\"string\" string=\"%pri%|%hostname%|%app-name%|"
           "%procid%|%msgid%|%structured-data%|%msg%\\n\")\n"
        << "action(type=\"omfile\" file=\"" << output << "\" template=\"fields\")\n";
    rsyslog = std::make_unique<ChildProcess>(std::vector<std::string>{
        kRsyslogd, "-n", "-f", conf, "-i", folder.Path() + "/rsyslog.pid"});
    ASSERT_TRUE(Eventually([&] { return RawLink::Tcp(port).Connected(); }, 10s))
        << rsyslog->Text(ChildProcess::Err);
  }
  void TearDown() override {
    if (!rsyslog) return;
    rsyslog->Signal(SIGTERM);
    rsyslog->Wait();
  }

  static constexpr const char* kRsyslogd = "/usr/sbin/rsyslogd";
  ScratchFolder folder;
  std::uint16_t port = 0;
  std::string output;
  std::unique_ptr<ChildProcess> rsyslog;
};

TEST_F(RsyslogFixture, EveryMessageReachesTheCollectorAsRfc5424) {
  DispatcherHarness a(folder.Path(), {"--syslog-collector", "127.0.0.1:" + std::to_string(port)});
  ASSERT_TRUE(a.Ready()) << a.Reports();
  RawLink link = RawLink::Tcp(a.Port());
  TQuillmarMessage msg;
  msg.SetMsgType(qmmError);
  msg.SetMsgText("quote \" and bracket ]");
  msg.SetAppName("Syslog Test");
  msg.SetComputerName("box");
  msg.SetProcessID(4242);
  msg.SetCategory("cat \"a\" [b] \\c");
  ASSERT_EQ(link.RoundTrip(protocol::kKindPlain, msg.AsTransportPacket()), 1);
  ASSERT_EQ(link.RoundTrip(protocol::kKindPlain, Packet(qmmInfo, "", "second")), 1);
  ASSERT_TRUE(Eventually([&] { return CountLines(output) == 2; }, 10s)) << a.Reports();
  std::ifstream in(output);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first,
            "11|box|Syslog_Test|4242|Error|[quillmar@32473 MsgType=\"2\" MsgContent=\"7\" "
            "Category=\"cat \\\"a\\\" [b\\] \\\\c\"]|\xEF\xBB\xBFquote \" and bracket ]");
  EXPECT_NE(second.find("|ForwardTest|"), std::string::npos) << second;
  EXPECT_NE(second.find("second"), std::string::npos) << second;
}

}  // namespace
}  // namespace quillmar::test
