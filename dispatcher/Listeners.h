// QMDispatcher: the listening sockets.
#pragma once

#include <sys/types.h>

#include "platform/UniqueFd.h"

#include <cstdint>
#include <string>

namespace quillmar::dispatcher {

// A listening local socket and the identity of its file, so that we remove
// only our own socket at exit.
struct TLocalListener {
  detail::TUniqueFd Fd;
  std::string Path;
  dev_t Device = 0;
  ino_t Inode = 0;
};

// Listens on the local socket at Path, readable and writable by this user
// only. An existing socket file is replaced only when nothing answers on it
// (a dispatcher that died); a live one, or any file that is not a socket, is
// left alone and refused. Returns false with the reason.
bool OpenLocalListener(const std::string& Path, TLocalListener& Listener, std::string& Error);

// Removes the socket file if it is still the one we made.
void RemoveLocalListener(const TLocalListener& Listener);

// Listens on TCP at Address (a numeric IPv4 or IPv6 address or a host name)
// and Port (0: a free port). BoundPort receives the port in use. Returns the
// socket, or none with the reason.
detail::TUniqueFd OpenTcpListener(const std::string& Address, std::uint16_t Port, std::uint16_t& BoundPort,
                          std::string& Error);

}  // namespace quillmar::dispatcher
