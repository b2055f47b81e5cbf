/*
 * Collects the listening stream sockets that systemd passed in, marks them close-on-exec and
 * non-blocking, and sorts them into AF_UNIX and TCP. Without systemd support compiled in, it
 * returns none.
 */
#include "SocketActivation.h"

#include <fcntl.h>
#include <sys/socket.h>

#ifdef QUILLMAR_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace quillmar::dispatcher {

TActivatedSockets TakeActivatedSockets() {
  TActivatedSockets sockets;
#ifdef QUILLMAR_HAVE_SYSTEMD
  // The argument 1 makes sd_listen_fds unset the variables. A negative result runs no iteration.
  const int count = sd_listen_fds(1);
  for (int i = 0; i < count; ++i) {
    detail::TUniqueFd fd(SD_LISTEN_FDS_START + i);
    fcntl(fd.Get(), F_SETFD, FD_CLOEXEC);
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) | O_NONBLOCK);
    if (sd_is_socket_unix(fd.Get(), SOCK_STREAM, 1, nullptr, 0) > 0) {
      sockets.Local.push_back(std::move(fd));
    } else if (sd_is_socket_inet(fd.Get(), 0, SOCK_STREAM, 1, 0) > 0) {
      sockets.Tcp.push_back(std::move(fd));
    }
  }
#endif
  return sockets;
}

}  // namespace quillmar::dispatcher
