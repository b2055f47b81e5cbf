// The frame link both transports hold: one socket to a dispatcher, the
// payload encoder, and the exchange of one frame for its 4-byte reply.
//
// A transport derives its link from this and says only how to find and open
// its peer (Connect); keeping, checking, replacing and closing the socket,
// framing and the exchange are done here, once. Any failure closes the link
// and gives the reply 0, so a late reply can never be taken for the answer to
// the next frame.
//
// Each link opened gets a number of its own, so that the connection can tell
// a link it registered on from one that replaced it.
//
// Thread-safety: Transmit and OpenLink may be called from any thread; they
// run under the link's lock. The time-outs may be changed at any time.
#pragma once

#include "QuillmarPayload.h"
#include "QuillmarPipeline.h"
#include "platform/Socket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quillmar::detail {

// What one Transmit did.
struct TTransmitResult {
  std::int32_t Reply = 0;  // 0: not delivered
  TExchange Outcome = TExchange::Failed;
  // The frame went out on a link opened by this call: a dispatcher that
  // restarted knows nothing of what was registered on the old one.
  bool NewLink = false;
  // The link the caller asked for had been replaced: nothing was sent.
  bool LinkReplaced = false;
};

// The same, as the connection's bookkeeping reads it.
TLinkTransmission AsTransmission(const TTransmitResult& Result) noexcept;

class TFrameLink {
 public:
  TFrameLink();
  virtual ~TFrameLink();
  TFrameLink(const TFrameLink&) = delete;
  TFrameLink& operator=(const TFrameLink&) = delete;

  // Sends Msg as one frame and reads the reply. With Link other than 0,
  // only on that link: when it had to be replaced, nothing is sent.
  TTransmitResult Transmit(const TQuillmarMessage& Msg, TQuillmarMessageFormat Format,
                           std::uint64_t Link = 0) noexcept;
  // The number of the open link, opening one when needed; 0 when none can
  // be opened.
  std::uint64_t OpenLink() noexcept;

  // How long one frame may take to be written and answered.
  std::chrono::milliseconds ReplyTimeout() const noexcept { return FReplyTimeout.load(); }
  void SetReplyTimeout(std::chrono::milliseconds Value) noexcept { FReplyTimeout.store(Value); }
  // The last frame went unanswered until its time-out, and none has been
  // answered since.
  bool Stalled() const noexcept;

  // The pipelined mode (see TPipeline): while on, Transmit queues the frame
  // and gives 1 at once, or 0 for an earlier frame refused; OpenLink names
  // the pipeline, whose links are its own business.
  void SetPipelined(bool Value);
  bool Pipelined() const noexcept { return FPipelined.load(std::memory_order_acquire); }
  TPipeline& Pipeline();
  // Ends the pipelined mode as SetPipelined(false) does. A derived link
  // calls it in its destructor: the writer opens links through Connect.
  void EndPipeline() noexcept;
  static constexpr std::uint64_t kPipelineLink = ~std::uint64_t{0};

 protected:
  enum class TPeer { Open, Absent, Unusable };

  // Opens a new link to the peer into Socket (closed when called). Runs
  // under FLinkLock.
  virtual TPeer Connect(TSocket& Socket) = 0;
  // Told when the peer closed the open link, before it is replaced.
  virtual void LinkLost() noexcept {}
  // Opens a link of the pipeline's own into Socket. Runs under FLinkLock.
  virtual bool Reach(TSocket& Socket) { return Connect(Socket) == TPeer::Open; }
  // Whether the kernel should wait for the reply (a blocking socket with
  // time-outs) rather than poll before reading it; each socket kind is
  // fastest its own way.
  virtual bool KernelWaits() const noexcept { return false; }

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
  std::uint64_t FLinkNumber = 0;  // of the open link; counts every link opened
  // A link unused this long is looked at before the next frame.
  static constexpr std::chrono::seconds kIdleCheck{1};
  std::chrono::steady_clock::time_point FLastUsed{};
  std::atomic<bool> FStalled{false};
  std::mutex FModeLock;  // switching the pipelined mode
  std::unique_ptr<TPipeline> FPipeline;  // made once, kept to the end
  std::atomic<bool> FPipelined{false};
  TTransmitResult Enqueue(const TQuillmarMessage& Msg, TQuillmarMessageFormat Format,
                          std::uint64_t Link) noexcept;
  // A live dispatcher answers in microseconds and its slowest legitimate
  // pause (inflating and parsing a 60 MiB message) took about 1.1 s; a
  // thread held longer than this is held by a dispatcher that is stuck.
  std::atomic<std::chrono::milliseconds> FReplyTimeout{std::chrono::milliseconds(2'000)};
};

}  // namespace quillmar::detail
