// Blocking-with-deadline socket work shared by the two transports.
//
// Sockets are opened non-blocking and close-on-exec; every wait goes through
// poll with a deadline, so a dispatcher that stops reading or never answers
// costs at most the caller's time-out. Writes never raise SIGPIPE.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quillmar::detail {

using TDeadline = std::chrono::steady_clock::time_point;

TDeadline DeadlineAfter(std::chrono::milliseconds Timeout) noexcept;

enum class TConnectResult {
  Connected,
  NotListening,  // no socket file, or nobody accepts on it
  Refused,       // reachable but unusable (foreign owner, bad path, no resources)
};

// Connects to the Unix stream socket at Path. On success Fd holds the socket.
// A peer that runs as another user (root excepted) is refused.
TConnectResult ConnectLocal(const std::string& Path, TDeadline Deadline, int& Fd) noexcept;

// Resolves Host (IPv4 and IPv6) and tries each address in turn, each within
// Timeout. Returns the connected socket with TCP_NODELAY set, or -1.
int ConnectTcp(const std::string& Host, std::uint16_t Port,
               std::chrono::milliseconds Timeout) noexcept;

// Hands Frame to the kernel (one send for the whole frame unless the kernel
// takes less) and reads the 4-byte reply. False on any error or time-out:
// the link is then out of step and the caller must close it.
bool ExchangeFrame(int Fd, std::string_view Frame, TDeadline Deadline,
                   std::int32_t& Reply) noexcept;

// True when the peer has closed the link or sent something unasked; either
// way the link cannot carry the next frame.
bool LinkBroken(int Fd) noexcept;

// The process and user id of the peer of a connected Unix socket.
bool PeerCredentials(int Fd, pid_t& Pid, uid_t& Uid) noexcept;

// Closes Fd (if open) and sets it to -1.
void CloseSocket(int& Fd) noexcept;

}  // namespace quillmar::detail
