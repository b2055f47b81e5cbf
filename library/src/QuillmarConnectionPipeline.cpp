// The pipelined mode as a connection offers it; the transports' frame link
// does the work.
#include <quillmar/QuillmarConnection.h>

#include "QuillmarFrameLink.h"

namespace quillmar {

void TQuillmarConnection::SetPipelined(bool Value) {
  // With no frame link the setting is dropped, and Pipelined() then reports false.
  if (detail::TFrameLink* link = FrameLink()) link->SetPipelined(Value);
}

bool TQuillmarConnection::Pipelined() const {
  const detail::TFrameLink* link = FrameLink();
  return link != nullptr && link->Pipelined();
}

void TQuillmarConnection::SetPipelineSettings(const TPipelineSettings& Value) {
  if (detail::TFrameLink* link = FrameLink()) link->Pipeline().SetSettings(Value);
}

TPipelineSettings TQuillmarConnection::PipelineSettings() const {
  detail::TFrameLink* link = FrameLink();
  // With no frame link, default-constructed settings are returned.
  return link != nullptr ? link->Pipeline().Settings() : TPipelineSettings{};
}

bool TQuillmarConnection::Flush(std::chrono::milliseconds Timeout) {
  detail::TFrameLink* link = FrameLink();
  // Reports success when there is nothing to flush (no frame link, or not pipelined); otherwise
  // returns the pipeline's result for a deadline Timeout from now.
  return link == nullptr || !link->Pipelined() ||
         link->Pipeline().Flush(detail::DeadlineAfter(Timeout));
}

std::uint64_t TQuillmarConnection::DroppedMessages() const {
  detail::TFrameLink* link = FrameLink();
  return link != nullptr ? link->Pipeline().Dropped() : 0;
}

// Returns 1 only when the frame is queued as qmmInfo; no pipelined link, any other TQueued result
// or an exception gives 0.
std::int32_t TQuillmarConnection::QueueFrame(std::string_view Frame) {
  detail::TFrameLink* link = FrameLink();
  if (link == nullptr || !link->Pipelined()) return 0;
  try {
    const auto queued = link->Pipeline().Enqueue(Frame, qmmInfo, {});
    return queued == detail::TPipeline::TQueued::Queued ? 1 : 0;
  } catch (...) {
    return 0;  // a transport failure is a reply of 0, never an exception
  }
}

// Returns how many frames EnqueueMany accepted, or 0 when not pipelined or when it throws.
std::size_t TQuillmarConnection::QueueFrames(std::span<const std::string_view> Frames) {
  detail::TFrameLink* link = FrameLink();
  if (link == nullptr || !link->Pipelined()) return 0;
  try {
    return link->Pipeline().EnqueueMany(Frames);
  } catch (...) {
    return 0;
  }
}

}  // namespace quillmar
