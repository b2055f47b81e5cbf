/*
 * Turns an allow list into networks (family, address bytes, prefix length) and checks each
 * connecting peer against them. Loopback peers pass before the list is looked at; any other peer
 * is reduced to 4 or 16 bytes and compared, prefix-wise, with every network of its own family.
 * IsLoopbackAddress resolves a name and is true only when every address it yields is loopback.
 */
#include "AddressFilter.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "Peers.h"

namespace quillmar::dispatcher {

namespace {

// The peer as 4 or 16 address bytes; mapped IPv4 becomes IPv4.
bool PeerBytes(const sockaddr_storage& peer, bool& v6, std::array<std::uint8_t, 16>& bytes) {
  bytes = {};
  if (peer.ss_family == AF_INET) {
    v6 = false;
    std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, 4);
    return true;
  }
  if (peer.ss_family != AF_INET6) return false;
  const in6_addr& a = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
  v6 = !IN6_IS_ADDR_V4MAPPED(&a);
  std::memcpy(bytes.data(), v6 ? a.s6_addr : a.s6_addr + 12, v6 ? 16 : 4);
  return true;
}

bool SamePrefix(const std::array<std::uint8_t, 16>& a, const std::array<std::uint8_t, 16>& b,
                int bits) {
  // For 20 bits: two whole bytes go through memcmp, then the third byte's top four bits through
  // the mask 0xF0 (0xFF << 4). Zero bits compares nothing and matches every address.
  const int whole = bits / 8;
  if (std::memcmp(a.data(), b.data(), static_cast<std::size_t>(whole)) != 0) return false;
  const int rest = bits % 8;
  if (rest == 0) return true;
  const std::uint8_t mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
  return (a[static_cast<std::size_t>(whole)] & mask) == (b[static_cast<std::size_t>(whole)] & mask);
}

}  // namespace

bool TAddressFilter::Parse(std::string_view List, std::string& Error) {
  std::size_t pos = 0;
  while (pos < List.size()) {
    // Runs of separators, as in "a, b", yield empty items, which are skipped.
    const std::size_t end = std::min(List.find_first_of(", \t", pos), List.size());
    const std::string item(List.substr(pos, end - pos));
    pos = end + 1;
    if (item.empty()) continue;
    const std::size_t slash = item.find('/');
    const std::string address = item.substr(0, slash);
    TNetwork net{};
    // A colon selects IPv6; inet_pton then rejects text that does not fit that family.
    net.V6 = address.find(':') != std::string::npos;
    const int maxBits = net.V6 ? 128 : 32;
    net.Bits = maxBits;
    bool ok = inet_pton(net.V6 ? AF_INET6 : AF_INET, address.c_str(), net.Bytes.data()) == 1;
    if (ok && slash != std::string::npos) {
      const std::string bits = item.substr(slash + 1);
      // At most three digits keeps stoi in range; "/" with nothing after it, or "/33" on IPv4,
      // fails.
      ok = !bits.empty() && bits.size() <= 3 &&
           bits.find_first_not_of("0123456789") == std::string::npos && std::stoi(bits) <= maxBits;
      if (ok) net.Bits = std::stoi(bits);
    }
    if (!ok) {
      Error = "--allow-from needs addresses or networks (192.0.2.0/24, 2001:db8::/32), not '" +
              item + "'";
      return false;
    }
    // Networks parsed before a failing item stay in FNetworks.
    FNetworks.push_back(net);
  }
  return true;
}

bool TAddressFilter::Admits(const sockaddr_storage& Peer) const noexcept {
  if (IsLoopback(Peer)) return true;
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};
  // A peer of any other family that IsLoopback did not admit is refused.
  if (!PeerBytes(Peer, v6, bytes)) return false;
  for (const TNetwork& net : FNetworks) {
    if (net.V6 == v6 && SamePrefix(net.Bytes, bytes, net.Bits)) return true;
  }
  return false;
}

bool IsLoopbackAddress(const std::string& Address) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (getaddrinfo(Address.c_str(), nullptr, &hints, &found) != 0) return false;
  bool loopback = found != nullptr;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    sockaddr_storage s{};
    std::memcpy(&s, a->ai_addr, std::min<std::size_t>(a->ai_addrlen, sizeof(s)));
    loopback = loopback && IsLoopback(s);
  }
  freeaddrinfo(found);
  return loopback;
}

}  // namespace quillmar::dispatcher
