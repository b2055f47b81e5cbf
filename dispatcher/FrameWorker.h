// QMDispatcher: a thread for the frames too big to handle on the loop.
//
// Inflating, parsing and formatting a message of many megabytes takes long
// enough to hold up every other link, so such frames are decoded here while
// the loop goes on serving. The loop keeps the link waiting (its reply order
// stays intact) and is woken through an eventfd when results are ready.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FrameDecoder.h"
#include "platform/UniqueFd.h"

namespace quillmar::dispatcher {

class TFrameWorker {
 public:
  struct TJob {
    std::uint64_t LinkId;
    std::int32_t Kind;
    std::string Payload;
  };
  struct TDone {
    std::uint64_t LinkId;
    TDecodedFrame Frame;
  };

  // MaxPacket bounds what a compressed frame may inflate to.
  // ViewerColor: the viewer lines it prepares are coloured.
  TFrameWorker(std::size_t MaxPacket, bool ViewerColor);
  // Waits for the frame being decoded, if any; queued ones are dropped.
  ~TFrameWorker();
  TFrameWorker(const TFrameWorker&) = delete;
  TFrameWorker& operator=(const TFrameWorker&) = delete;

  // Readable while results wait; -1 when the worker could not start.
  int NotifyFd() const noexcept { return FNotify.Get(); }
  void Submit(TJob Job);
  // The results so far; clears the notification.
  std::vector<TDone> TakeDone();

 private:
  void Run();
  TDone Decode(TJob& Job);

  std::size_t FMaxPacket;
  bool FViewerColor;
  detail::TUniqueFd FNotify;
  TFrameDecoder FDecoder;  // used by the worker thread only
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TJob> FJobs;
  std::vector<TDone> FDone;
  bool FStopping = false;
  std::thread FThread;  // last: starts once everything above is ready
};

}  // namespace quillmar::dispatcher
