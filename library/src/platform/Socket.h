// A connected stream socket to a dispatcher, owning its descriptor.
//
// Sockets are opened non-blocking and close-on-exec; every wait has a
// deadline, so a dispatcher that stops reading or never answers costs at most
// the caller's time-out. Writes never raise SIGPIPE. No system header here:
// posix/ implements it, and another system would bring its own file.
#pragma once

#include "platform/Platform.h"
#include "platform/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar::detail {

using TDeadline = std::chrono::steady_clock::time_point;

TDeadline DeadlineAfter(std::chrono::milliseconds Timeout) noexcept;
// Timeout after Start (a time read before), saturating.
TDeadline DeadlineAfter(std::chrono::milliseconds Timeout, TDeadline Start) noexcept;

enum class TConnectResult {
  Connected,
  NotListening,  // no socket file, or nobody accepts on it
  Refused,       // reachable but unusable (foreign owner, bad path, no resources)
};

// How one frame's exchange ended.
enum class TExchange {
  Replied,
  // The peer closed or reset the link before any byte of the reply came:
  // it read nothing of the frame it answered, or the frame never reached it.
  EndedBeforeReply,
  Failed,  // a time-out, half a reply, or any other error
};

class TSocket {
 public:
  TSocket() noexcept = default;
  TSocket(TSocket&&) noexcept = default;
  TSocket& operator=(TSocket&&) noexcept = default;

  bool IsOpen() const noexcept { return FFd.Valid(); }
  void Close() noexcept {
    FFd.Reset();
    FKernelTimeout = std::chrono::milliseconds(-1);
  }

  // Closes what it held and connects to the Unix stream socket at Path. A
  // peer that runs as another user (root excepted) is refused.
  TConnectResult ConnectLocal(const std::string& Path, TDeadline Deadline) noexcept;
  // Closes what it held, resolves Host (IPv4 and IPv6) and tries each
  // address in turn, each within Timeout; TCP_NODELAY on success.
  bool ConnectTcp(const std::string& Host, std::uint16_t Port,
                  std::chrono::milliseconds Timeout) noexcept;

  // Hands Frame to the kernel (one send for the whole frame unless the
  // kernel takes less) and reads the 4-byte reply. Anything but Replied
  // leaves the link out of step: the caller must close it.
  TExchange Exchange(std::string_view Frame, TDeadline Deadline, std::int32_t& Reply) noexcept;

  // True when the peer has closed the link or sent something unasked; either
  // way the link cannot carry the next frame.
  bool Broken() const noexcept;

  // Lets the kernel do the waiting: the socket blocks, each send and recv
  // bounded by Timeout (set again only when it changes). Exchange then
  // reads the reply straight away instead of polling first, two system
  // calls a frame. Off again after Close.
  void WaitInKernel(std::chrono::milliseconds Timeout) noexcept;

  // Sends all of Data. Replied means all went out.
  TExchange SendAll(std::string_view Data, TDeadline Deadline) noexcept;
  // Sends what the kernel takes of Data now, without waiting; Sent says
  // how much (0 when it takes nothing). Replied unless the link failed.
  TExchange SendSome(std::string_view Data, std::size_t& Sent) noexcept;
  // Waits until Deadline for a reply to read or, with Write, room to send.
  struct TReady {
    bool Read = false;
    bool Write = false;
  };
  TReady WaitReady(bool Write, TDeadline Deadline) noexcept;
  // Reads what has come, at most Size bytes, waiting until Deadline for the
  // first; Got 0 and Replied when the deadline passed with nothing.
  TExchange ReceiveSome(char* Buffer, std::size_t Size, TDeadline Deadline,
                        std::size_t& Got) noexcept;

  // The process at the other end of a local link.
  bool PeerProcess(TProcessId& Pid) const noexcept;

 private:
  TUniqueFd FFd;
  // The time-out the kernel waits with; negative while the socket does not block.
  std::chrono::milliseconds FKernelTimeout{-1};
};

}  // namespace quillmar::detail
