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
  if (peer == TPeer::Open) FOpenedNow = true;
  return peer;
}

TTransmitResult TFrameLink::Transmit(const TQuillmarMessage& Msg,
                                     TQuillmarMessageFormat Format) noexcept {
  std::lock_guard lock(FLinkLock);
  TTransmitResult result;
  try {
    // Right after a check the link is known good; otherwise (a withdrawal at
    // the end, another thread's turn) look at it first.
    const bool ready = (FChecked && FSocket.IsOpen()) || EnsureOpen() == TPeer::Open;
    FChecked = false;
    result.NewLink = std::exchange(FOpenedNow, false);
    if (!ready) return result;
    const std::string_view frame = FEncoder.BuildFrame(Msg, Format);
    std::int32_t reply = 0;
    result.Outcome = frame.empty() ? TExchange::Failed
                                   : FSocket.Exchange(frame, DeadlineAfter(ReplyTimeout()), reply);
    FEncoder.Release();
    if (result.Outcome == TExchange::Replied)
      result.Reply = reply;
    else
      CloseLink();
  } catch (...) {
    CloseLink();
    result.Reply = 0;
    result.Outcome = TExchange::Failed;
  }
  return result;
}

}  // namespace quillmar::detail
