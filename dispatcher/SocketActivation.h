// QMDispatcher: listening sockets handed over by systemd.
//
// Started by a socket unit, the dispatcher serves the sockets systemd made
// (LISTEN_FDS, LISTEN_PID) instead of making its own: the unit owns the
// socket file, so the dispatcher neither replaces nor removes it.
#pragma once

#include <vector>

#include "platform/UniqueFd.h"

namespace quillmar::dispatcher {

struct TActivatedSockets {
  std::vector<detail::TUniqueFd> Local;  // listening AF_UNIX stream sockets
  std::vector<detail::TUniqueFd> Tcp;    // listening TCP sockets
  bool Any() const noexcept { return !Local.empty() || !Tcp.empty(); }
};

// The listening sockets passed to this process, made non-blocking; none when
// it was not started that way. Descriptors of other kinds are closed. The
// variables are cleared so that no child takes them for its own.
TActivatedSockets TakeActivatedSockets();

}  // namespace quillmar::dispatcher
