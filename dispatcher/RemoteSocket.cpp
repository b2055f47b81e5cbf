/*
 * Resolves a host and port with getaddrinfo and connects a new socket to the first address that
 * accepts it, setting Error when none does.
 */
#include "RemoteSocket.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>

namespace quillmar::dispatcher {

detail::TUniqueFd ConnectRemote(const std::string& Host, std::uint16_t Port, int Type,
                                std::chrono::seconds SendTimeout, std::string& Error) {
  addrinfo hints{};
  // Only the socket type is set; with the family left zero, getaddrinfo returns both IPv4 and IPv6
  // addresses.
  hints.ai_socktype = Type;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &found);
  if (rc != 0) {
    Error = std::string("cannot resolve the host: ") + gai_strerror(rc);
    return {};
  }
  const timeval timeout{SendTimeout.count(), 0};
  detail::TUniqueFd fd;
  Error = "no usable address";
  // The loop stops at the first connect that succeeds. Error may then still hold an earlier
  // failure, so success is told by the result's validity, not by Error.
  for (addrinfo* a = found; a != nullptr && !fd.Valid(); a = a->ai_next) {
    detail::TUniqueFd s(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!s.Valid()) continue;
    setsockopt(s.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (connect(s.Get(), a->ai_addr, a->ai_addrlen) == 0) {
      fd = std::move(s);
    } else {
      Error = std::string("cannot connect: ") + std::strerror(errno);
    }
  }
  freeaddrinfo(found);
  return fd;
}

}  // namespace quillmar::dispatcher
