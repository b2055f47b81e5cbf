// The UDP outlet against a loopback UDP socket: one frame per datagram, the
// registration first, and messages too large for a datagram counted.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <quillmar/QuillmarProtocol.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <optional>

#include "UdpForwarder.h"

namespace quillmar::dispatcher {
namespace {

class UdpReceiver {
 public:
  UdpReceiver() : FFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    getsockname(FFd, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    const int size = 4 << 20;
    setsockopt(FFd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    const timeval timeout{5, 0};
    setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  }
  ~UdpReceiver() { close(FFd); }
  std::uint16_t Port() const { return FPort; }

  // The next datagram's message, its frame unpacked; nothing on time-out.
  std::optional<TQuillmarMessage> Next() {
    std::string buf(70000, '\0');
    const ssize_t n = recv(FFd, buf.data(), buf.size(), 0);
    if (n < static_cast<ssize_t>(protocol::kHeaderSize)) return std::nullopt;
    buf.resize(static_cast<std::size_t>(n));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buf.data());
    const std::int32_t kind = protocol::GetInt32(bytes);
    EXPECT_EQ(static_cast<std::size_t>(protocol::GetInt32(bytes + 4)), buf.size() - 8);
    std::string packet = buf.substr(8);
    if (kind == protocol::kKindCompressed) {
      std::string plain(1 << 20, '\0');
      uLongf size = plain.size();
      EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                           reinterpret_cast<const Bytef*>(packet.data()), packet.size()),
                Z_OK);
      plain.resize(size);
      packet = plain;
    } else {
      EXPECT_EQ(kind, protocol::kKindPlain);
    }
    TQuillmarMessage msg;
    msg.SetAsTransportPacket(packet);
    return msg;
  }

 private:
  int FFd;
  std::uint16_t FPort = 0;
};

TQuillmarMessage Message(std::string_view Text) {
  TQuillmarMessage msg;
  msg.SetMsgText(Text);
  msg.SetAppName("UdpTest");
  return msg;
}

TEST(UdpForwarderTest, SendsRegistrationThenOneDatagramPerMessageAndCountsOversizeOnes) {
  struct Case {
    const char* Name;
    bool Compressed;
    bool BigOneFits;  // 100 KB of one letter compresses to well within a datagram
  };
  const Case kCases[] = {{"plain", false, false}, {"compressed", true, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    UdpReceiver receiver;
    std::vector<std::string> reports;
    {
      TUdpForwarder outlet({"127.0.0.1", receiver.Port(), "File[Path=/tmp/udp.log]", c.Compressed},
                           100, [&](std::string_view line) { reports.emplace_back(line); });
      outlet.Deliver(Message("first"), {});
      outlet.Deliver(Message(std::string(100000, 'x')), {});
      outlet.Deliver(Message("last"), {});
      const auto registration = receiver.Next();
      ASSERT_TRUE(registration);
      EXPECT_EQ(registration->MsgType(), qmmRegisterDestination);
      EXPECT_EQ(registration->MsgText(), "File[Path=/tmp/udp.log]");
      const auto first = receiver.Next();
      ASSERT_TRUE(first);
      EXPECT_EQ(first->MsgText(), "first");
      EXPECT_EQ(first->AppName(), "UdpTest");
      EXPECT_EQ(first->DispatchID(), registration->DispatchID());
      if (c.BigOneFits) {
        const auto big = receiver.Next();
        ASSERT_TRUE(big);
        EXPECT_EQ(big->MsgText().size(), 100000u);
      }
      const auto last = receiver.Next();
      ASSERT_TRUE(last);
      EXPECT_EQ(last->MsgText(), "last");
    }
    const std::string lost = "UDP to 127.0.0.1:" + std::to_string(receiver.Port()) +
                             ": 1 more messages lost (1 larger than one datagram (65507 bytes))"
                             "; 1 lost in all";
    EXPECT_EQ(reports, c.BigOneFits ? std::vector<std::string>{} : std::vector<std::string>{lost});
  }
}

}  // namespace
}  // namespace quillmar::dispatcher
