/*
 * Turns the TCP, UDP and HTTP members of a destination into outlets on a route. Each active member
 * that passes its checks adds one outlet, and each refused member adds a note instead. Outlets are
 * requested from the shared table under a key built from every setting that tells remotes apart.
 * Members are handled in the order TCP, UDP, HTTP, which is also their order on the route.
 */
#include "NetworkRoutes.h"

#include "HttpForwarder.h"
#include "TcpForwarder.h"
#include "UdpForwarder.h"

namespace quillmar::dispatcher {

namespace {

// The remote side of a TCP or UDP member, or a refusal in Notes.
bool ReadTarget(const TNetworkDestination& member, TTcpForwardTarget& target,
                std::vector<std::string>& notes) {
  const std::string refused = member.DestName() + " destination refused (" +
                              member.AsDisplayString() + "): ";
  // The range check here makes the cast to std::uint16_t below exact: port 70000 or 0 is refused
  // rather than wrapped.
  if (member.Host().empty() || member.Port() <= 0 || member.Port() > 65535) {
    notes.push_back(refused + "needs a host and a port from 1 to 65535");
    return false;
  }
  // The remote destination text is parsed only to refuse a bad one at registration. The text
  // itself, not the parsed object, is what the target forwards.
  try {
    TQuillmarDestination remote;
    remote.SetAsString(member.RemoteDestinationString());
    remote.Validate();
  } catch (const Exception& e) {
    notes.push_back(refused + "its RemoteDestinationDetails do not read: " + e.what());
    return false;
  }
  target = {member.Host(), static_cast<std::uint16_t>(member.Port()),
            member.RemoteDestinationString(), member.Compressed()};
  return true;
}

std::string KeyOf(std::string_view kind, const TTcpForwardTarget& t) {
  // Newlines separate the fields. The trailing "z" or empty marker keeps a compressed and an
  // uncompressed link to the same remote apart, e.g. "tcp\nhost\n3434\nText\nz".
  return std::string(kind) + '\n' + t.Host + '\n' + std::to_string(t.Port) + '\n' +
         t.RemoteDestination + (t.Compressed ? "\nz" : "\n");
}

// A TCP or UDP member as an outlet of class Forwarder.
template <class Forwarder>
void RouteForward(const TNetworkDestination& member, std::string_view kind,
                  const TRoutePolicy& policy, TOutletTable& outlets, TRoute& route,
                  std::vector<std::string>& notes) {
  TTcpForwardTarget target;
  // An inactive member adds neither an outlet nor a note.
  if (!member.Active() || !ReadTarget(member, target, notes)) return;
  route.Outlets.push_back(outlets.Get(KeyOf(kind, target), [&](const TReporter& report) {
    return std::make_shared<Forwarder>(target, policy.ForwardQueue, report);
  }));
}

void RouteHttp(const THttpDestination& member, const TRoutePolicy& policy, TOutletTable& outlets,
               TRoute& route, std::vector<std::string>& notes) {
  if (!member.Active()) return;
  const THttpTarget target{member.URL(), member.ProxyServer(), member.ProxyPort(),
                           member.ProxyUsername(), member.ProxyPassword()};
  // A proxy port is required only when a proxy server is named. An empty URL is always refused.
  if (target.URL.empty() || (!target.ProxyServer.empty() && target.ProxyPort <= 0)) {
    notes.push_back("HTTP destination refused (" + member.AsDisplayString() +
                    "): needs a URL, and a ProxyPort with a ProxyServer");
    return;
  }
  // The key includes the proxy credentials, so the same URL reached with different proxy settings
  // gets its own outlet.
  const std::string key = "http\n" + target.URL + '\n' + target.ProxyServer + '\n' +
                          std::to_string(target.ProxyPort) + '\n' + target.ProxyUsername + '\n' +
                          target.ProxyPassword;
  route.Outlets.push_back(outlets.Get(key, [&](const TReporter& report) {
    return std::make_shared<THttpForwarder>(target, policy.ForwardQueue, report);
  }));
}

}  // namespace

void RouteNetwork(const TQuillmarDestination& Destination, const TRoutePolicy& Policy,
                  TOutletTable& Outlets, TRoute& Route, std::vector<std::string>& Notes) {
  RouteForward<TTcpForwarder>(Destination.TCP(), "tcp", Policy, Outlets, Route, Notes);
  RouteForward<TUdpForwarder>(Destination.UDP(), "udp", Policy, Outlets, Route, Notes);
  RouteHttp(Destination.HTTP(), Policy, Outlets, Route, Notes);
}

}  // namespace quillmar::dispatcher
