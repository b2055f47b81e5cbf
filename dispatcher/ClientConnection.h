// QMDispatcher: one client link and its frame reassembly.
//
// Frames arrive in pieces of any size. The link collects each frame's header,
// then its payload, and hands every complete frame to the sink, queuing the
// sink's reply; replies go out in the order of the frames. A frame of an
// unknown kind is skipped byte by byte (never stored) and answered 0. A length
// that is negative or over the payload limit cannot be skipped safely: it is
// answered 0 and the link ends. A frame that arrives in pieces is booked in
// the shared frame budget until it is handled. While the sink's worker has a
// frame of ours, the link reads nothing more and keeps what it had read. While
// too many replies wait for a peer that does not read them, the link stops
// reading too. Once every frame read is answered and kSenderTurn has passed
// since the replies' send began (the woken sender ran before it returned),
// the link reads again before epoll is asked, as the sender's next frame is
// then often in; a sender that keeps missing that read is tried ever less
// often. A read that filled the buffer is followed by another as well. A
// well-formed subscribe frame on a local link is answered 1 and ends the
// reading: the link is then the viewer stream's to take (TakeSubscriber); a
// malformed one, or one over TCP, is answered 0.
#pragma once

#include <quillmar/QuillmarProtocol.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "FrameBudget.h"
#include "LinkSession.h"
#include "MessageHandler.h"
#include "platform/UniqueFd.h"

namespace quillmar::dispatcher {

class TClientConnection {
 public:
  using TClock = std::chrono::steady_clock;

  // Replies waiting beyond this many bytes pause reading.
  static constexpr std::size_t kMaxPendingReplies = 64 * 1024;
  // Frames at least this big are decoded by the sink's worker.
  static constexpr std::size_t kLargeFrame = 64 * 1024;
  // Reads one OnReadable may make, so other links get their turn.
  static constexpr int kReadsPerTurn = 8;
  // How long after a reply a waiting sender's next frame is likely to be in.
  static constexpr std::chrono::microseconds kSenderTurn{6};

  // Takes ownership of the connected, non-blocking socket Fd. SenderTurn
  // stands in for kSenderTurn.
  TClientConnection(detail::TUniqueFd Fd, TLinkSession Session, TFrameBudget& Budget,
                    std::size_t MaxPayload, std::chrono::microseconds SenderTurn = kSenderTurn);
  ~TClientConnection() = default;
  TClientConnection(const TClientConnection&) = delete;
  TClientConnection& operator=(const TClientConnection&) = delete;

  int Fd() const noexcept { return FFd.Get(); }
  TLinkSession& Session() noexcept { return FSession; }
  // When bytes last came in (or the link was made).
  TClock::time_point LastHeard() const noexcept { return FLastHeard; }

  // Reads into Scratch, handles every frame completed, sends replies; reads
  // again while the next bytes are likely there, up to kReadsPerTurn.
  void OnReadable(TFrameSink& Sink, std::span<char> Scratch);
  // Sends what is pending.
  void OnWritable();
  // Handles bytes as if read from the socket (the reading core, used by OnReadable).
  void Consume(std::string_view Data, TFrameSink& Sink);
  // The worker's reply to the frame we wait for; goes on with what was held.
  void Resume(std::int32_t Reply, TFrameSink& Sink);

  bool WantsRead() const noexcept {
    return !FEnded && !FWaiting && !FSubscribed && PendingReplyBytes() < kMaxPendingReplies;
  }
  bool WantsWrite() const noexcept { return PendingReplyBytes() > 0; }
  // The worker has a frame of ours.
  bool Waiting() const noexcept { return FWaiting; }
  // The peer closed the link, broke the framing, or the socket failed: close it.
  bool Finished() const noexcept { return FEnded && !FWaiting; }
  // The peer subscribed to the viewer stream.
  bool Subscribed() const noexcept { return FSubscribed && !FEnded; }
  // Hands the socket over to the stream, with the reply bytes not yet sent;
  // the link is finished afterwards.
  detail::TUniqueFd TakeSubscriber(std::string& Unsent);

 private:
  enum class TState { stHeader, stPayload, stSkip };

  enum class TRead { rdData, rdFull, rdNone, rdEnd };

  TRead ReadOnce(TFrameSink& Sink, std::span<char> Scratch);
  bool AtFrameStart() const noexcept { return FState == TState::stHeader && FHeaderFill == 0; }
  bool TryReadAgain() noexcept;
  void CountReadAgain(bool Found) noexcept;
  void StartFrame();
  void Collect(std::string_view& Data, TFrameSink& Sink);
  void CompleteFrame(std::string_view Payload, TFrameSink& Sink);
  void CompleteLargeFrame(TFrameSink& Sink);
  void CompleteSubscribe(std::string_view Payload);
  void FrameDone();
  void QueueReply(std::int32_t Value);
  std::size_t PendingReplyBytes() const noexcept { return FOut.size() - FOutPos; }

  detail::TUniqueFd FFd;
  TLinkSession FSession;
  TFrameBudget& FBudget;
  std::size_t FMaxPayload;
  TClock::time_point FLastHeard = TClock::now();
  bool FEnded = false;
  bool FWaiting = false;
  bool FSubscribed = false;
  TState FState = TState::stHeader;
  protocol::Header FHeader{};
  std::size_t FHeaderFill = 0;
  std::int32_t FKind = 0;
  std::size_t FLength = 0;     // payload length of the current frame
  std::size_t FRemaining = 0;  // bytes still to skip
  std::string FPayload;        // payload collected so far when it came in pieces
  std::string FHeld;           // read while waiting for the worker, not yet handled
  std::string FOut;            // replies not yet sent
  std::size_t FOutPos = 0;
  unsigned FAgainMisses = 0;   // reads after a reply that found nothing, in a row
  unsigned FAgainSkip = 0;     // turns left before the next such read
  std::chrono::microseconds FSenderTurn;
  TClock::time_point FRepliedAt{};  // when replies were last sent
};

}  // namespace quillmar::dispatcher
