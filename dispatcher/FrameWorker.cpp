/*
 * Runs one background thread that decodes submitted frames and hands the results back. Submit
 * queues a job under FLock and wakes the thread. Run takes jobs one at a time, decodes each
 * outside the lock, appends the result to FDone and adds to the eventfd counter. TakeDone empties
 * that counter and swaps out every result gathered so far. The destructor sets FStopping, drops
 * queued jobs and joins the thread.
 */
#include "FrameWorker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <utility>

#include "TextFormat.h"

namespace quillmar::dispatcher {

TFrameWorker::TFrameWorker(std::size_t MaxPacket, bool ViewerColor)
    : FMaxPacket(MaxPacket),
      FViewerColor(ViewerColor),
      FNotify(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      FThread([this] { Run(); }) {}

TFrameWorker::~TFrameWorker() {
  {
    std::lock_guard lock(FLock);
    FStopping = true;
    FJobs.clear();
  }
  FWake.notify_all();
  FThread.join();
}

void TFrameWorker::Submit(TJob Job) {
  {
    std::lock_guard lock(FLock);
    FJobs.push_back(std::move(Job));
  }
  FWake.notify_one();
}

std::vector<TFrameWorker::TDone> TFrameWorker::TakeDone() {
  std::uint64_t count = 0;
  // Reading the eventfd resets its counter, so the fd stays unreadable until Run writes again. A
  // failed nonblocking read is ignored, because the results are taken under the lock either way.
  [[maybe_unused]] const ssize_t n = read(FNotify.Get(), &count, sizeof(count));
  std::lock_guard lock(FLock);
  return std::exchange(FDone, {});
}

void TFrameWorker::Run() {
  for (;;) {
    TJob job;
    {
      std::unique_lock lock(FLock);
      FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
      // Stopping wins over pending jobs: the thread returns even if jobs remain, which matches the
      // destructor clearing them.
      if (FStopping) return;
      job = std::move(FJobs.front());
      FJobs.pop_front();
    }
    TDone done = Decode(job);
    job = TJob{};  // the payload goes before the result is handed over
    {
      std::lock_guard lock(FLock);
      FDone.push_back(std::move(done));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(FNotify.Get(), &one, sizeof(one));
  }
}

TFrameWorker::TDone TFrameWorker::Decode(TJob& Job) {
  TDone done{Job.LinkId, {}};
  TDecodedFrame& frame = done.Frame;
  frame.Ok = FDecoder.Decode(Job.Kind, Job.Payload, FMaxPacket, frame.Msg, &frame.Packet) ==
             TDecodeResult::drOk;
  const std::int32_t type = frame.Msg.MsgType();
  // Register and unregister messages get no viewer or JSON text, and neither does a frame that
  // failed to decode.
  if (frame.Ok && type != qmmRegisterDestination && type != qmmUnregisterDestination) {
    frame.ViewerText = FormatViewerText(frame.Msg, FViewerColor);
    frame.JsonLine = FormatJsonLine(frame.Msg);
  }
  return done;
}

}  // namespace quillmar::dispatcher
