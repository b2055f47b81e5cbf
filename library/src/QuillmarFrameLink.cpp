#include "QuillmarFrameLink.h"

#include "ThreadScratch.h"
#include "platform/SteadyClock.h"

namespace quillmar::detail {

TFrameLink::TFrameLink() = default;
TFrameLink::~TFrameLink() { EndPipeline(); }

bool TFrameLink::Stalled() const noexcept {
  return Pipelined() ? FPipeline->Stalled() : FStalled.load();
}

TPipeline& TFrameLink::Pipeline() {
  std::lock_guard mode(FModeLock);
  if (!FPipeline) {
    FPipeline = std::make_unique<TPipeline>(
        [this](TSocket& Socket) {
          std::lock_guard lock(FLinkLock);
          try {
            return Reach(Socket);
          } catch (...) {
            Socket.Close();
            return false;
          }
        },
        [this] { return ReplyTimeout(); });
  }
  return *FPipeline;
}

void TFrameLink::SetPipelined(bool Value) {
  if (!Value) return EndPipeline();
  TPipeline& pipeline = Pipeline();
  std::lock_guard mode(FModeLock);
  pipeline.Start();
  FPipelined.store(true, std::memory_order_release);
}

void TFrameLink::EndPipeline() noexcept {
  std::lock_guard mode(FModeLock);
  FPipelined.store(false, std::memory_order_release);
  if (FPipeline) FPipeline->Stop();
}

// The frame is encoded on the sender's thread, so that senders meet only
// on the queue.
TTransmitResult TFrameLink::Enqueue(const TQuillmarMessage& Msg, TQuillmarMessageFormat Format,
                                    std::uint64_t Link) noexcept {
  TTransmitResult result;
  try {
    TPayloadEncoder fallback;
    TPayloadEncoder& encoder = TThreadScratch<TPayloadEncoder>::Get(fallback);
    const std::string_view frame = encoder.BuildFrame(Msg, Format);
    if (frame.empty()) return result;
    switch (FPipeline->Enqueue(frame, Msg.MsgType(), Msg.DispatchID())) {
      case TPipeline::TQueued::Queued:
        result = {1, TExchange::Replied};
        break;
      case TPipeline::TQueued::Refused:
        result = {0, TExchange::Replied};
        break;
      case TPipeline::TQueued::Stopped:
        // Switched off under us: register on the waiting link and send there.
        result.LinkReplaced = Link != 0;
        break;
    }
    encoder.Release();
  } catch (...) {
    result = {};
  }
  return result;
}

void TFrameLink::CloseLink() noexcept {
  FSocket.Close();
  FChecked = false;
}

TFrameLink::TPeer TFrameLink::EnsureOpen() {
  if (FSocket.IsOpen()) {
    // A link in use shows its end on the exchange itself (EPIPE, a reset,
    // end of stream: the frame then goes out once more on a new link), so
    // only one that sat idle is looked at first.
    if (CoarseSteadyNow() - FLastUsed < kIdleCheck || !FSocket.Broken())
      return TPeer::Open;
    CloseLink();
    LinkLost();
  }
  const TPeer peer = Connect(FSocket);
  if (peer == TPeer::Open) {
    FOpenedNow = true;
    ++FLinkNumber;
  }
  return peer;
}

std::uint64_t TFrameLink::OpenLink() noexcept {
  if (Pipelined()) return kPipelineLink;
  std::lock_guard lock(FLinkLock);
  try {
    if ((FChecked && FSocket.IsOpen()) || EnsureOpen() == TPeer::Open) {
      FChecked = true;  // the frame that follows need not look again
      return FLinkNumber;
    }
  } catch (...) {
    CloseLink();
  }
  return 0;
}

TLinkTransmission AsTransmission(const TTransmitResult& Result) noexcept {
  if (Result.LinkReplaced) return {0, TLinkOutcome::LinkReplaced};
  switch (Result.Outcome) {
    case TExchange::Replied:
      return {Result.Reply, TLinkOutcome::Replied};
    case TExchange::EndedBeforeReply:
      return {0, TLinkOutcome::EndedBeforeReply};
    default:
      return {0, TLinkOutcome::Failed};
  }
}

TTransmitResult TFrameLink::Transmit(const TQuillmarMessage& Msg, TQuillmarMessageFormat Format,
                                     std::uint64_t Link) noexcept {
  if (Pipelined()) {
    if (Link == 0 || Link == kPipelineLink) return Enqueue(Msg, Format, Link);
    TTransmitResult replaced;
    replaced.LinkReplaced = true;
    return replaced;
  }
  std::lock_guard lock(FLinkLock);
  TTransmitResult result;
  try {
    // Right after a check the link is known good; otherwise (a withdrawal at
    // the end, another thread's turn) look at it first.
    const bool ready = (FChecked && FSocket.IsOpen()) || EnsureOpen() == TPeer::Open;
    FChecked = false;
    result.NewLink = std::exchange(FOpenedNow, false);
    if (!ready) return result;
    if (Link != 0 && Link != FLinkNumber) {
      // The caller has yet to register on the new link; it stays good.
      FChecked = true;
      result.LinkReplaced = true;
      return result;
    }
    const std::string_view frame = FEncoder.BuildFrame(Msg, Format);
    std::int32_t reply = 0;
    const std::chrono::milliseconds timeout = ReplyTimeout();
    if (KernelWaits()) FSocket.WaitInKernel(timeout);
    // The coarse clock: a full read costs more than the rest of this
    // function, and a time-out a few milliseconds early harms nobody.
    const auto start = CoarseSteadyNow();
    const TDeadline deadline = DeadlineAfter(timeout, start);
    result.Outcome = frame.empty() ? TExchange::Failed : FSocket.Exchange(frame, deadline, reply);
    FEncoder.Release();
    if (result.Outcome == TExchange::Replied) {
      result.Reply = reply;
      FStalled.store(false, std::memory_order_relaxed);
      FLastUsed = start;
    } else {
      if (result.Outcome == TExchange::Failed && std::chrono::steady_clock::now() >= deadline)
        FStalled = true;
      CloseLink();
    }
  } catch (...) {
    CloseLink();
    result.Reply = 0;
    result.Outcome = TExchange::Failed;
  }
  return result;
}

}  // namespace quillmar::detail
