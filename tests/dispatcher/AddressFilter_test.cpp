// Which TCP peers the allow-list admits.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

#include "AddressFilter.h"

namespace quillmar::dispatcher {
namespace {

// Builds a socket address from text, taking IPv6 whenever the text holds a colon; the port is left
// at zero.
sockaddr_storage Address(const std::string& Text) {
  sockaddr_storage s{};
  if (Text.find(':') != std::string::npos) {
    auto& a = reinterpret_cast<sockaddr_in6&>(s);
    a.sin6_family = AF_INET6;
    inet_pton(AF_INET6, Text.c_str(), &a.sin6_addr);
  } else {
    auto& a = reinterpret_cast<sockaddr_in&>(s);
    a.sin_family = AF_INET;
    inet_pton(AF_INET, Text.c_str(), &a.sin_addr);
  }
  return s;
}

TEST(AddressFilterTest, AdmitsLoopbackAndListedNetworksOnly) {
  TAddressFilter filter;
  std::string error;
  // Entries may be separated by a comma or by blanks; loopback peers are admitted without being
  // listed.
  ASSERT_TRUE(filter.Parse("192.0.2.0/25, 198.51.100.7 2001:db8::/33", error)) << error;
  struct Case {
    const char* Name;
    const char* Peer;
    bool Admitted;
  };
  const Case kCases[] = {
      {"loopback", "127.0.0.2", true},           {"IPv6 loopback", "::1", true},
      {"inside the /25", "192.0.2.127", true},   {"just past it", "192.0.2.128", false},
      {"single address", "198.51.100.7", true},  {"its neighbour", "198.51.100.8", false},
      {"mapped IPv4", "::ffff:192.0.2.1", true}, {"inside the /33", "2001:db8:7fff::1", true},
      {"outside it", "2001:db8:8000::1", false}, {"elsewhere", "203.0.113.9", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(filter.Admits(Address(c.Peer)), c.Admitted);
  }
}

TEST(AddressFilterTest, RefusesWhatIsNotAnAddressOrNetwork) {
  // Prefix lengths past 32 or 128, host names, and empty or non-numeric prefixes are all refused,
  // and the error quotes the entry.
  for (const char* bad : {"192.0.2.0/33", "2001:db8::/129", "example.org", "10.0.0.1/", "1.2.3.4/x"}) {
    SCOPED_TRACE(bad);
    TAddressFilter filter;
    std::string error;
    EXPECT_FALSE(filter.Parse(bad, error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  EXPECT_TRUE(IsLoopbackAddress("127.0.0.1"));
  EXPECT_TRUE(IsLoopbackAddress("::1"));
  // The unspecified address is not loopback.
  EXPECT_FALSE(IsLoopbackAddress("0.0.0.0"));
}

}  // namespace
}  // namespace quillmar::dispatcher
