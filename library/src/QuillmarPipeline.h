// The pipelined mode of a frame link: a queue of encoded frames and one
// writer thread that sends them in batches and reads the replies behind.
//
// A sender encodes its frame on its own thread and appends it under the
// queue's lock, the only place senders meet. The writer takes everything
// queued as one batch (one buffer: one send), keeps it until each frame is
// answered, and matches the replies in order. It sends again once replies
// came, or after a millisecond without them: what was queued meanwhile goes
// out as the next batch. When a link fails, the
// registrations seen so far go out first on the new link, then every frame
// not yet answered: at least once. At most kMaxInFlight frames are out
// unanswered, so a dispatcher that stops reading while its replies pile up
// never waits on us while we wait on it.
//
// Thread-safety: Enqueue, Flush, Stop and the settings may be called from
// any thread.
#pragma once

#include <quillmar/QuillmarConnection.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Socket.h"

namespace quillmar::detail {

// For benchmarks that time each frame from its send to its reply: told, on a
// writer's thread, how many queued frames one read of replies answered, in
// the order they were queued. Null (the default) costs one load per read.
using TAnsweredHook = void (*)(std::size_t Frames) noexcept;
void SetAnsweredHook(TAnsweredHook Hook) noexcept;

class TPipeline {
 public:
  // Opens a new link into the socket given; false when none can be had.
  using TOpenFunc = std::function<bool(TSocket&)>;
  using TTimeoutFunc = std::function<std::chrono::milliseconds()>;

  TPipeline(TOpenFunc Open, TTimeoutFunc ReplyTimeout);
  ~TPipeline();
  TPipeline(const TPipeline&) = delete;
  TPipeline& operator=(const TPipeline&) = delete;

  // Starts the writer (again).
  void Start();
  // Waits for the queue as Flush, up to the shut-down time-out, then ends
  // the writer; what is left is dropped, counted and reported.
  void Stop();
  bool Running() const;

  enum class TQueued { Queued, Refused, Stopped };
  // Queues Frame. Refused: an earlier frame was answered 0, or no link
  // could be had just now; the frame was not queued.
  TQueued Enqueue(std::string_view Frame, std::int32_t MsgType, std::string_view DispatchID);

  bool Flush(TDeadline Deadline);
  bool Stalled() const noexcept { return FStalled.load(); }
  std::uint64_t Dropped() const;

  TPipelineSettings Settings() const;
  void SetSettings(const TPipelineSettings& Value);

 private:
  using TClock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxInFlight = 8'192;

  struct TBatch {
    std::string Bytes;
    std::vector<std::size_t> Ends;  // where each frame ends in Bytes
    std::size_t Skip = 0;           // leading registrations sent again: replies not counted
    std::size_t Answered = 0;
    std::size_t Sent = 0;  // bytes the kernel took
    std::size_t Frames() const noexcept { return Ends.size(); }
    void Clear() noexcept;
    void Append(std::string_view Frame);
  };

  void Run();
  bool EnsureLink();
  void Pump();
  void ReadReplies();
  bool MatchReply(std::int32_t Value, std::size_t& Counted, bool& Refused);
  void LinkFailed(bool TimedOut);
  void Recycle(TBatch&& Batch);
  void ReportDrops(bool Final);
  bool Drop(std::unique_lock<std::mutex>& Lock);

  const TOpenFunc FOpen;
  const TTimeoutFunc FReplyTimeout;

  std::mutex FControlLock;  // Start and Stop, one at a time
  // Shared with the senders, under FLock.
  mutable std::mutex FLock;
  std::condition_variable FWork;     // the writer: frames queued, or stop
  std::condition_variable FProgress; // senders and Flush: frames answered, or no link
  TPipelineSettings FSettings;
  TBatch FFilling;
  std::vector<TBatch> FSpare;
  std::map<std::string, std::string, std::less<>> FRegistrations;  // DispatchID -> its frame
  std::size_t FQueued = 0;  // frames queued and not yet answered
  std::uint64_t FDropped = 0;
  std::uint64_t FReported = 0;
  TClock::time_point FNextReport{};
  TClock::time_point FUnreachableUntil{};
  bool FRefused = false;
  bool FStop = false;
  bool FRunning = false;
  std::atomic<bool> FStalled{false};
  std::thread FWriter;

  // The writer's own.
  TSocket FSocket;
  std::deque<TBatch> FInFlight;
  std::size_t FInFlightFrames = 0;
  TClock::time_point FLastProgress{};
  std::chrono::milliseconds FRetryDelay{0};
  std::uint64_t FLinksOpened = 0;  // the first link needs no registrations again
  std::string FReplyBytes;  // a reply that came in pieces
  std::vector<char> FReadBuffer;
};

}  // namespace quillmar::detail
