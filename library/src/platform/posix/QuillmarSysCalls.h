// The system calls the transports make, behind one table that tests replace.
//
// Production code calls detail::Sys().send(...) and friends; the table holds
// the real functions unless a test installed its own with SetSysCalls() to
// inject partial writes, EINTR, EPIPE or a peer that dies mid-frame. Only the
// client transports go through it; test doubles call the system directly.
#pragma once

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace quillmar::detail {

struct SysCalls {
  int (*socket)(int domain, int type, int protocol);
  int (*connect)(int fd, const sockaddr* address, socklen_t length);
  ssize_t (*send)(int fd, const void* data, size_t size, int flags);
  ssize_t (*recv)(int fd, void* data, size_t size, int flags);
  int (*poll)(pollfd* fds, nfds_t count, int timeout_ms);
  int (*close)(int fd);
  int (*getaddrinfo)(const char* host, const char* service, const addrinfo* hints,
                     addrinfo** result);
  void (*freeaddrinfo)(addrinfo* list);
};

// The table in force.
const SysCalls& Sys() noexcept;

// The table of the real system functions.
SysCalls RealSysCalls() noexcept;

// Installs Calls and returns the table it replaced. For tests: call it while
// no transport is in use.
SysCalls SetSysCalls(const SysCalls& Calls) noexcept;

}  // namespace quillmar::detail
