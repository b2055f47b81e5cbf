// QMDispatcher: which TCP peers may link at all.
//
// Loopback peers always may. Others only when their address falls in one of
// the listed networks: "192.0.2.7", "192.0.2.0/24", "2001:db8::/32", or
// "0.0.0.0/0" and "::/0" for anyone. IPv4 peers that reach an IPv6 socket as
// mapped addresses are matched as IPv4.
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::dispatcher {

class TAddressFilter {
 public:
  // Reads a list separated by commas or blanks; false with the reason.
  bool Parse(std::string_view List, std::string& Error);
  bool Admits(const sockaddr_storage& Peer) const noexcept;
  bool Empty() const noexcept { return FNetworks.empty(); }

 private:
  struct TNetwork {
    bool V6;
    std::array<std::uint8_t, 16> Bytes;
    int Bits;
  };
  std::vector<TNetwork> FNetworks;
};

// Whether Address (numeric or a host name) names only this machine.
bool IsLoopbackAddress(const std::string& Address);

}  // namespace quillmar::dispatcher
