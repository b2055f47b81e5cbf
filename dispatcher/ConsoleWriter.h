// QMDispatcher: standard output and error written without ever waiting.
//
// The descriptor is switched to non-blocking for our lifetime (and switched
// back at the end). Whole lines are written at once when the reader keeps up
// and queued when it does not; a line that would take the queue past its
// bound is dropped and counted, so a reader that never reads costs us a
// bounded amount of memory and no time. A line once started is always
// finished, so the reader never sees half a line followed by another.
//
// A buffered writer only collects lines until Flush (the event loop calls
// it once per turn): a burst of messages costs one write, not one each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace quillmar::dispatcher {

class TConsoleWriter {
 public:
  TConsoleWriter(int Fd, std::size_t MaxQueued, bool Buffered = false);
  ~TConsoleWriter();
  TConsoleWriter(const TConsoleWriter&) = delete;
  TConsoleWriter& operator=(const TConsoleWriter&) = delete;

  // Writes Lines (one or more whole lines) now or queues them; false when
  // they were dropped or the descriptor failed for good.
  bool Write(std::string_view Lines);
  // Writes what the reader takes now of the collected lines and the queue.
  void Flush();
  // Lines are queued or collected: call Flush again soon.
  bool Pending() const noexcept { return !FQueue.empty() || !FCollected.empty(); }
  // Lines dropped since the last call.
  std::uint64_t TakeDropped() noexcept;
  // The descriptor failed with an error other than "full" (the reader left).
  bool Failed() const noexcept { return FFailed; }

 private:
  // Writes from Text; the number of bytes taken. Sets FFailed on a hard error.
  std::size_t WriteSome(const char* Text, std::size_t Size);
  bool WriteNow(std::string_view Lines);

  int FFd;
  int FOldFlags;
  std::size_t FMaxQueued;
  std::deque<std::string> FQueue;
  std::size_t FFrontPos = 0;  // bytes of FQueue.front() already written
  std::size_t FQueuedBytes = 0;
  std::uint64_t FDropped = 0;
  bool FFailed = false;
  bool FBuffered;
  std::string FCollected;  // lines of this turn, buffered writers only
};

}  // namespace quillmar::dispatcher
