// The frame link both transports hold: one socket to a dispatcher, the
// payload encoder, and the exchange of one frame for its 4-byte reply.
//
// A transport derives its link from this and says only how to find and open
// its peer (Connect); keeping, checking, replacing and closing the socket,
// framing and the exchange are done here, once. Any failure closes the link
// and gives the reply 0, so a late reply can never be taken for the answer to
// the next frame.
//
// Thread-safety: Transmit and Check may be called from any thread; they run
// under the link's lock. The time-outs may be changed at any time.
#pragma once

#include "QuillmarPayload.h"
#include "platform/Socket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace quillmar::detail {

// What one Transmit did.
struct TTransmitResult {
  std::int32_t Reply = 0;  // 0: not delivered
  TExchange Outcome = TExchange::Failed;
  // The frame went out on a link opened by this call: a dispatcher that
  // restarted knows nothing of what was registered on the old one.
  bool NewLink = false;
};

class TFrameLink {
 public:
  TFrameLink();
  virtual ~TFrameLink();
  TFrameLink(const TFrameLink&) = delete;
  TFrameLink& operator=(const TFrameLink&) = delete;

  // Sends Msg as one frame and reads the reply.
  TTransmitResult Transmit(const TQuillmarMessage& Msg, TQuillmarMessageFormat Format) noexcept;

  // How long one frame may take to be written and answered.
  std::chrono::milliseconds ReplyTimeout() const noexcept { return FReplyTimeout.load(); }
  void SetReplyTimeout(std::chrono::milliseconds Value) noexcept { FReplyTimeout.store(Value); }

 protected:
  enum class TPeer { Open, Absent, Unusable };

  // Opens a new link to the peer into Socket (closed when called). Runs
  // under FLinkLock.
  virtual TPeer Connect(TSocket& Socket) = 0;
  // Told when the peer closed the open link, before it is replaced.
  virtual void LinkLost() noexcept {}

  // Keeps the open link while it is good, else opens a new one. Requires
  // FLinkLock.
  TPeer EnsureOpen();
  // The next Transmit trusts the link without looking at it again (it was
  // just seen good). Requires FLinkLock.
  void MarkChecked(bool Checked) noexcept { FChecked = Checked; }
  void CloseLink() noexcept;  // requires FLinkLock
  TSocket& Socket() noexcept { return FSocket; }  // requires FLinkLock

  std::mutex FLinkLock;  // taken after the connection's lock

 private:
  TSocket FSocket;
  TPayloadEncoder FEncoder;
  bool FChecked = false;
  bool FOpenedNow = false;  // EnsureOpen opened the link since the last Transmit
  std::atomic<std::chrono::milliseconds> FReplyTimeout{std::chrono::milliseconds(10'000)};
};

}  // namespace quillmar::detail
