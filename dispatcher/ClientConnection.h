// QMDispatcher: one client link and its frame reassembly.
//
// Frames arrive in pieces of any size. The link collects each frame's header,
// then its payload, and hands every complete frame to the sink, queuing the
// sink's reply; replies go out in the order of the frames. A frame of an
// unknown kind is skipped byte by byte (never stored) and answered 0. A length
// that is negative or over protocol::kMaxPayload cannot be skipped safely: it
// is answered 0 and the link ends. Memory per link stays within one frame's
// payload plus the pending replies; while too many replies wait for a peer
// that does not read them, the link stops reading.
#pragma once

#include <quillmar/QuillmarProtocol.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "MessageHandler.h"
#include "Peers.h"
#include "platform/UniqueFd.h"

namespace quillmar::dispatcher {

class TClientConnection {
 public:
  // Replies waiting beyond this many bytes pause reading.
  static constexpr std::size_t kMaxPendingReplies = 64 * 1024;

  // Takes ownership of the connected, non-blocking socket Fd.
  TClientConnection(int Fd, TPeerInfo Peer);
  ~TClientConnection() = default;
  TClientConnection(const TClientConnection&) = delete;
  TClientConnection& operator=(const TClientConnection&) = delete;

  int Fd() const noexcept { return FFd.Get(); }
  const TPeerInfo& Peer() const noexcept { return FPeer; }

  // Reads once into Scratch, handles every frame completed, sends replies.
  void OnReadable(TFrameSink& Sink, std::span<char> Scratch);
  // Sends what is pending.
  void OnWritable();
  // Handles bytes as if read from the socket (the reading core, used by OnReadable).
  void Consume(std::string_view Data, TFrameSink& Sink);

  bool WantsRead() const noexcept { return !FEnded && PendingReplyBytes() < kMaxPendingReplies; }
  bool WantsWrite() const noexcept { return PendingReplyBytes() > 0; }
  // The peer closed the link, broke the framing, or the socket failed: close it.
  bool Finished() const noexcept { return FEnded; }

 private:
  enum class TState { stHeader, stPayload, stSkip };

  void StartFrame();
  void CompleteFrame(std::string_view Payload, TFrameSink& Sink);
  void QueueReply(std::int32_t Value);
  std::size_t PendingReplyBytes() const noexcept { return FOut.size() - FOutPos; }

  detail::TUniqueFd FFd;
  TPeerInfo FPeer;
  bool FEnded = false;
  TState FState = TState::stHeader;
  protocol::Header FHeader{};
  std::size_t FHeaderFill = 0;
  std::int32_t FKind = 0;
  std::size_t FLength = 0;     // payload length of the current frame
  std::size_t FRemaining = 0;  // bytes still to skip
  std::string FPayload;        // payload collected so far when it came in pieces
  std::string FOut;            // replies not yet sent
  std::size_t FOutPos = 0;
};

}  // namespace quillmar::dispatcher
