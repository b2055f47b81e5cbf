/*
 * Opens the dispatcher's listening sockets. A local path first passes MakeAddress and
 * RemoveStaleSocket, which clears a leftover socket file only when a connect to it is refused. The
 * path is then bound, restricted to mode 0600 and listened on. Its device and inode are kept so
 * that RemoveLocalListener unlinks only that same file. The TCP listener resolves the address,
 * binds the first result and reports the port actually bound, which matters when port 0 lets the
 * kernel choose.
 */
#include "Listeners.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillmar::dispatcher {

namespace {

constexpr int kBacklog = 128;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool MakeAddress(const std::string& path, sockaddr_un& addr, std::string& error) {
  addr = sockaddr_un{};
  addr.sun_family = AF_UNIX;
  // sun_path needs room for the terminating NUL, hence >=; the memcpy below copies the NUL too.
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) {
    error = "socket path '" + path + "' is empty or too long";
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Clears the way for bind: nothing there, or a socket nobody answers on.
bool RemoveStaleSocket(const std::string& path, const sockaddr_un& addr, std::string& error) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    error = SystemError("cannot examine " + path);
    return false;
  }
  if (!S_ISSOCK(st.st_mode)) {
    error = path + " exists and is not a socket; leaving it alone";
    return false;
  }
  const detail::TUniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The comma expression sets error and then returns false.
  if (!probe.Valid()) return error = SystemError("socket"), false;
  const int rc = connect(probe.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
  const int err = errno;
  // A successful connect means a live listener. EAGAIN on a Unix stream socket means its backlog
  // is full, so someone is listening there too.
  if (rc == 0 || err == EAGAIN) {
    error = "another dispatcher is listening on " + path;
    return false;
  }
  // Only ECONNREFUSED shows that nobody accepts on the path; any other error leaves the file in
  // place.
  if (err != ECONNREFUSED) {
    error = "cannot probe " + path + ": " + std::strerror(err);
    return false;
  }
  // ENOENT is accepted, since the file may already have gone between the probe and the unlink.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    error = SystemError("cannot remove the stale socket " + path);
    return false;
  }
  return true;
}

}  // namespace

bool OpenLocalListener(const std::string& Path, TLocalListener& Listener, std::string& Error) {
  sockaddr_un addr{};
  if (!MakeAddress(Path, addr, Error) || !RemoveStaleSocket(Path, addr, Error)) return false;
  detail::TUniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return Error = SystemError("socket"), false;
  // The lstat after chmod records the device and inode of the file that bind created, for
  // RemoveLocalListener to check.
  struct stat st {};
  // Nobody can connect before listen(), so tightening the mode in between
  // leaves no window for other users.
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
      chmod(Path.c_str(), 0600) != 0 || lstat(Path.c_str(), &st) != 0 ||
      listen(fd.Get(), kBacklog) != 0) {
    // Thanks to short-circuiting, errno here comes from whichever call failed first.
    Error = SystemError("cannot listen on " + Path);
    return false;
  }
  Listener = TLocalListener{std::move(fd), Path, st.st_dev, st.st_ino};
  return true;
}

void RemoveLocalListener(const TLocalListener& Listener) {
  struct stat st {};
  if (lstat(Listener.Path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
      st.st_dev == Listener.Device && st.st_ino == Listener.Inode) {
    unlink(Listener.Path.c_str());
  }
}

detail::TUniqueFd OpenTcpListener(const std::string& Address, std::uint16_t Port,
                          std::uint16_t& BoundPort, std::string& Error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICSERV applies because the service is always the port number as a decimal string, so
  // no service lookup happens.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(Port);
  if (const int rc = getaddrinfo(Address.c_str(), service.c_str(), &hints, &found); rc != 0) {
    Error = "cannot use TCP address " + Address + ": " + gai_strerror(rc);
    return detail::TUniqueFd();
  }
  // Only the first address returned by getaddrinfo is tried.
  detail::TUniqueFd fd(socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const int on = 1;
  const bool ok = fd.Valid() &&
                  setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0 &&
                  bind(fd.Get(), found->ai_addr, found->ai_addrlen) == 0 &&
                  listen(fd.Get(), kBacklog) == 0;
  // errno is saved before freeaddrinfo, so the message describes the call that actually failed.
  const int err = errno;
  freeaddrinfo(found);
  if (!ok) {
    Error = "cannot listen on TCP " + Address + " port " + service + ": " + std::strerror(err);
    return detail::TUniqueFd();
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof(bound);
  getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&bound), &len);
  // The port is read from the family's own structure; ntohs turns network byte order into a host
  // number.
  BoundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  return fd;
}

}  // namespace quillmar::dispatcher
