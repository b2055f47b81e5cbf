// The records the network outlets write: RFC 5424 syslog lines with
// octet-counted framing, and OTLP/HTTP JSON log bodies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "OtlpJson.h"
#include "Rfc5424.h"
#include "support/OtlpShape.h"

namespace quillmar::dispatcher {
namespace {

// 2026-12-15 18:30:05.250 on the sender's wall clock.
constexpr TTimeStamp kStamp{66605250, 739965};
// The same instant as kStamp in Unix milliseconds, which holds only because the fixture sets TZ to
// UTC.
constexpr std::int64_t kStampUnixMs = 1797359405250;

// Forces TZ=UTC so that local stamps turn into fixed text and a +00:00 offset; tzset is needed
// after setenv for the change to take effect. TearDown restores the earlier TZ, or unsets it if
// there was none.
class NetworkFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    FOldTz = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (FOldTz) {
      setenv("TZ", FOldTz->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // A message with the header fields set, so that each test only adds what it checks.
  static TQuillmarMessage Message(std::int32_t Type, std::string_view Text) {
    TQuillmarMessage msg;
    msg.SetMsgType(Type);
    msg.SetMsgText(Text);
    msg.SetAppName("Demo App");
    msg.SetComputerName("box");
    msg.SetProcessID(42);
    msg.SetTimeStamp(kStamp);
    return msg;
  }

 private:
  std::optional<std::string> FOldTz;
};

TEST_F(NetworkFormatsTest, SyslogRecordCarriesHeaderStructuredDataAndText) {
  TQuillmarMessage msg = Message(qmmWarning, "disk \xFF low");
  msg.SetCategory("io \"hot\" [x] \\path");
  msg.SetThreadName("main");
  msg.SetDetails("line 1\nline 2");
  // The space in the app name becomes an underscore. In SD values a quote, a backslash and ']' are
  // escaped but '[' is not. The text follows a BOM, an invalid byte is replaced, and the details
  // are appended after a line break.
  EXPECT_EQ(FormatRfc5424(msg),
            "<12>1 2026-12-15T18:30:05.250+00:00 box Demo_App 42 Warning "
            "[quillmar@32473 MsgType=\"1\" MsgContent=\"7\" Category=\"io \\\"hot\\\" [x\\] "
            "\\\\path\" Thread=\"main\"] \xEF\xBB\xBF"
            "disk \xEF\xBF\xBD low\nline 1\nline 2");
}

// An out-of-range stamp and an empty host name each give the nil value "-", the app name is cut to
// 48 characters, and an unset process ID reads 0.
TEST_F(NetworkFormatsTest, SyslogHeaderFieldsAreNilWhenEmptyAndStampOutOfRange) {
  TQuillmarMessage msg;
  msg.SetMsgType(qmmError);
  msg.SetTimeStamp(TTimeStamp{-5, 0});
  msg.SetAppName(std::string(60, 'a'));
  const std::string record = FormatRfc5424(msg);
  EXPECT_EQ(record.rfind("<11>1 - - " + std::string(48, 'a') + " 0 Error [quillmar@32473 ", 0), 0u)
      << record;
}

TEST_F(NetworkFormatsTest, SyslogSeverityFollowsTheMessageType) {
  struct Case {
    const char* Name;
    std::int32_t Type;
    const char* Pri;
  };
  // PRI is facility times eight plus severity, so <11> to <15> is facility 1 with severities 3 to
  // 7; errors and exceptions share one severity, as do enter-method and separator.
  const Case kCases[] = {{"error", qmmError, "<11>"},         {"exception", qmmException, "<11>"},
                         {"warning", qmmWarning, "<12>"},     {"note", qmmNote, "<13>"},
                         {"info", qmmInfo, "<14>"},           {"enter", qmmEnterMethod, "<15>"},
                         {"separator", qmmSeparator, "<15>"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FormatRfc5424(Message(c.Type, "x")).rfind(c.Pri, 0), 0u);
  }
}

TEST_F(NetworkFormatsTest, OctetCountedFrameCountsBytesNotCharacters) {
  // The é takes two bytes, so five characters are counted as 6 octets.
  EXPECT_EQ(FrameOctetCounted("h\xC3\xA9llo"), "6 h\xC3\xA9llo");
  EXPECT_EQ(FrameOctetCounted(""), "0 ");
  EXPECT_EQ(EscapeSdValue("a\"b\\c]d[e"), "a\\\"b\\\\c\\]d[e");
}

TEST_F(NetworkFormatsTest, OtlpBodyGroupsRecordsByProgramAndKeepsEveryField) {
  std::vector<TQuillmarMessage> msgs = {Message(qmmError, "one \"quoted\"\x01"),
                                        Message(qmmInfo, "two")};
  msgs[0].SetCategory("db");
  msgs[0].SetDetails("trace\nhere");
  msgs.push_back(Message(qmmNote, "three"));
  msgs[2].SetAppName("Other");
  msgs[2].SetTimeStamp(TTimeStamp{-1, 0});
  std::size_t from = 0;
  // The arguments are the messages, the start index (advanced past what was taken), a size limit
  // on the body and the observed time; 3 means all messages fitted.
  const std::string body = BuildOtlpLogs(msgs, from, 1 << 20, 123);
  EXPECT_EQ(from, 3u);
  const auto rows = test::ReadOtlpLogs(body);
  ASSERT_EQ(rows.size(), 3u);
  // "resourceLogs" appears once, so all records sit in a single array; the different app name of
  // the third message still shows in its own resource attributes.
  EXPECT_EQ(body.find("resourceLogs"), body.rfind("resourceLogs"));
  EXPECT_EQ(rows[0].Resource.at("service.name"), "Demo App");
  EXPECT_EQ(rows[0].Resource.at("host.name"), "box");
  EXPECT_EQ(rows[0].Resource.at("process.pid"), "42");
  EXPECT_EQ(rows[0].Body, "one \"quoted\"\x01");
  EXPECT_EQ(rows[0].SeverityNumber, 17);
  EXPECT_EQ(rows[0].SeverityText, "Error");
  EXPECT_EQ(rows[0].TimeUnixNano, std::to_string(kStampUnixMs * 1000000));
  EXPECT_EQ(rows[0].ObservedTimeUnixNano, "123");
  EXPECT_EQ(rows[0].Attributes.at("quillmar.category"), "db");
  EXPECT_EQ(rows[0].Attributes.at("quillmar.details"), "trace\nhere");
  EXPECT_EQ(rows[0].Attributes.at("quillmar.msg_type"), "2");
  // Info maps to 9 and Note to 10, Error to 17. An empty category adds no attribute, and an
  // out-of-range stamp gives an empty time.
  EXPECT_EQ(rows[1].SeverityNumber, 9);
  EXPECT_EQ(rows[1].Attributes.count("quillmar.category"), 0u);
  EXPECT_EQ(rows[2].Resource.at("service.name"), "Other");
  EXPECT_EQ(rows[2].SeverityNumber, 10);
  EXPECT_EQ(rows[2].TimeUnixNano, "");
}

TEST_F(NetworkFormatsTest, OtlpBodyStopsAtItsSizeButTakesAtLeastOneMessage) {
  const std::vector<TQuillmarMessage> msgs(5, Message(qmmInfo, std::string(1000, 'x')));
  std::size_t from = 0;
  const std::vector<TQuillmarMessage> two(msgs.begin(), msgs.begin() + 2);
  // twoSize is measured by building the first two messages alone, so a limit of exactly that size
  // fits two messages and no more.
  const std::size_t twoSize = BuildOtlpLogs(two, from, 1 << 20, 1).size();
  from = 0;
  const std::string body = BuildOtlpLogs(msgs, from, twoSize, 1);
  EXPECT_EQ(from, 2u);
  EXPECT_EQ(body.size(), twoSize);
  EXPECT_EQ(test::ReadOtlpLogs(body).size(), 2u);
  // With from at 2 and a 10-byte limit, one message is still taken and from moves to 3, so a
  // message larger than the limit can never stall the queue.
  const std::string tiny = BuildOtlpLogs(msgs, from, 10, 1);
  EXPECT_EQ(from, 3u);
  EXPECT_EQ(test::ReadOtlpLogs(tiny).size(), 1u);
}

}  // namespace
}  // namespace quillmar::dispatcher
