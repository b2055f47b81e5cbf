#include "QuillmarFrameLink.h"

namespace quillmar::detail {

TFrameLink::TFrameLink() = default;
TFrameLink::~TFrameLink() = default;

void TFrameLink::CloseLink() noexcept {
  FSocket.Close();
  FChecked = false;
}

TFrameLink::TPeer TFrameLink::EnsureOpen() {
  if (FSocket.IsOpen()) {
    if (!FSocket.Broken()) return TPeer::Open;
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
    const TDeadline deadline = DeadlineAfter(ReplyTimeout());
    result.Outcome = frame.empty() ? TExchange::Failed : FSocket.Exchange(frame, deadline, reply);
    FEncoder.Release();
    if (result.Outcome == TExchange::Replied) {
      result.Reply = reply;
      FStalled = false;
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
