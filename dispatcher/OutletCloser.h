// QMDispatcher: closing outlets that may wait on a remote, off the loop.
//
// An outlet with a queue for a remote has a grace to hand on what it holds
// when its last registration ends; a remote that is gone or not answering
// makes it wait that long. The loop hands such an outlet here and goes on:
// Close starts its grace at once and a thread of ours waits for it to end
// (graces of several outlets run side by side). Lines an outlet reports
// while this thread closes it wait for PassOn, on the loop, so the loop's
// writers are only ever used from the loop. Shutdown (also the destructor)
// waits for every close under way: each is bounded by its grace.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Outlet.h"

namespace quillmar::dispatcher {

class TOutletCloser : public std::enable_shared_from_this<TOutletCloser> {
 public:
  // Report: the loop's reporter.
  explicit TOutletCloser(TReporter Report);
  ~TOutletCloser();
  TOutletCloser(const TOutletCloser&) = delete;
  TOutletCloser& operator=(const TOutletCloser&) = delete;

  // The reporter for outlets this may close: Report, except on our thread,
  // where lines are kept for PassOn.
  TReporter Reporter();
  // Starts Outlet's close and returns; once shut down, closes it here.
  void Close(std::shared_ptr<TOutlet> Outlet);
  // Loop thread: reports the lines closing outlets told.
  void PassOn();
  // Outlets are being closed, or their lines wait for PassOn.
  bool Busy() const;
  // Waits for every close, then passes their lines on. Later closes happen
  // on the caller's thread.
  void Shutdown();

 private:
  void Run();
  void Keep(std::string_view Line);

  const TReporter FReport;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::shared_ptr<TOutlet>> FClosing;
  std::size_t FUnderWay = 0;  // taken off FClosing, not yet closed
  std::vector<std::string> FLines;
  bool FShutDown = false;
  std::thread FThread;  // started with the first close
};

}  // namespace quillmar::dispatcher
