/*
 * Closes outlets on one worker thread, started by the first Close. Close calls BeginClose and
 * queues the outlet. Run drops each outlet outside the lock, so its destructor waits there. Lines
 * reported meanwhile are kept until PassOn hands them to the loop's reporter.
 */
#include "OutletCloser.h"

namespace quillmar::dispatcher {

namespace {

// Marks the worker thread, so the reporter can tell its calls from the loop's.
thread_local bool tOnCloserThread = false;

}  // namespace

TOutletCloser::TOutletCloser(TReporter Report) : FReport(std::move(Report)) {}

TOutletCloser::~TOutletCloser() { Shutdown(); }

TReporter TOutletCloser::Reporter() {
  // The lambda holds only a weak pointer, so an outlet keeping its reporter does not keep the
  // closer alive. Once the closer is gone, lines go straight to Report.
  return [self = weak_from_this(), report = FReport](std::string_view Line) {
    if (tOnCloserThread) {
      if (const auto closer = self.lock()) return closer->Keep(Line);
    }
    if (report) report(Line);
  };
}

void TOutletCloser::Close(std::shared_ptr<TOutlet> Outlet) {
  if (!Outlet) return;
  Outlet->BeginClose();
  {
    std::lock_guard lock(FLock);
    if (!FShutDown) {
      FClosing.push_back(std::move(Outlet));
      if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
    }
  }
  FWake.notify_one();
  Outlet.reset();  // still here when shut down: closed on this thread
}

void TOutletCloser::Run() {
  tOnCloserThread = true;
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] { return FShutDown || !FClosing.empty(); });
    // Outlets still queued are closed even after shutdown is asked; Run returns only once the
    // queue is empty.
    if (FClosing.empty()) return;
    std::shared_ptr<TOutlet> outlet = std::move(FClosing.front());
    FClosing.pop_front();
    // Keeps Busy true while the lock is dropped and the queue may look empty.
    ++FUnderWay;
    lock.unlock();
    outlet.reset();  // waits out the outlet's grace
    lock.lock();
    --FUnderWay;
  }
}

void TOutletCloser::Keep(std::string_view Line) {
  std::lock_guard lock(FLock);
  FLines.emplace_back(Line);
}

void TOutletCloser::PassOn() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(FLock);
    lines.swap(FLines);
  }
  if (FReport) {
    for (const std::string& line : lines) FReport(line);
  }
}

bool TOutletCloser::Busy() const {
  std::lock_guard lock(FLock);
  return !FClosing.empty() || FUnderWay > 0 || !FLines.empty();
}

void TOutletCloser::Shutdown() {
  {
    std::lock_guard lock(FLock);
    FShutDown = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
  // After the join no close runs on the worker, so every kept line is reported here.
  PassOn();
}

}  // namespace quillmar::dispatcher
