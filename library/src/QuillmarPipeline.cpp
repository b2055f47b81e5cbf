#include "QuillmarPipeline.h"

#include <quillmar/QuillmarPlatform.h>
#include <quillmar/QuillmarProtocol.h>

#include <algorithm>

namespace quillmar::detail {
namespace {

using namespace std::chrono_literals;

constexpr auto kFirstRetry = 50ms;
constexpr auto kLastRetry = 1s;
// The longest the writer waits for replies before it looks at its queue
// and its stop flag again: what was queued behind an unanswered batch goes
// out after this long at the latest, so a dispatcher slow to answer finds it
// waiting when it is done, while the writer wakes at most this often. A
// fifth of a millisecond measured worse at half the ceiling, both in the
// middle and the tail: smaller batches, and every thread woken more often.
constexpr auto kReplySlice = 1ms;
constexpr auto kReportInterval = 10s;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kKeptCapacity = 1u << 20;
constexpr std::size_t kSpareBatches = 4;

constinit std::atomic<TAnsweredHook> gAnsweredHook{nullptr};

}  // namespace

void SetAnsweredHook(TAnsweredHook Hook) noexcept { gAnsweredHook.store(Hook); }

void TPipeline::TBatch::Clear() noexcept {
  Bytes.clear();
  Sent = 0;
  Ends.clear();
  Skip = 0;
  Answered = 0;
}

void TPipeline::TBatch::Append(std::string_view Frame) {
  Bytes.append(Frame);
  Ends.push_back(Bytes.size());
}

TPipeline::TPipeline(TOpenFunc Open, TTimeoutFunc ReplyTimeout)
    : FOpen(std::move(Open)), FReplyTimeout(std::move(ReplyTimeout)), FReadBuffer(kReadChunk) {}

TPipeline::~TPipeline() { Stop(); }

void TPipeline::Start() {
  std::lock_guard control(FControlLock);
  std::lock_guard lock(FLock);
  if (FRunning) return;
  FStop = false;
  FRunning = true;
  FWriter = std::thread([this] { Run(); });
}

bool TPipeline::Running() const {
  std::lock_guard lock(FLock);
  return FRunning && !FStop;
}

void TPipeline::Stop() {
  std::lock_guard control(FControlLock);
  std::chrono::milliseconds timeout{};
  {
    std::lock_guard lock(FLock);
    if (!FRunning || FStop) return;
    timeout = FSettings.ShutdownTimeout;
  }
  Flush(DeadlineAfter(timeout));
  {
    std::lock_guard lock(FLock);
    FStop = true;
  }
  FWork.notify_all();
  FProgress.notify_all();
  FWriter.join();
  {
    std::lock_guard lock(FLock);
    FDropped += FQueued;
    FQueued = 0;
    FFilling.Clear();
    FRunning = false;
  }
  FInFlight.clear();
  FInFlightFrames = 0;
  FSocket.Close();
  FReplyBytes.clear();
  ReportDrops(true);
}

TPipeline::TQueued TPipeline::Enqueue(std::string_view Frame, std::int32_t MsgType,
                                      std::string_view DispatchID) {
  std::unique_lock lock(FLock);
  if (!FRunning || FStop) return TQueued::Stopped;
  if (std::exchange(FRefused, false)) return TQueued::Refused;
  if (FUnreachableUntil != TClock::time_point{} && TClock::now() < FUnreachableUntil)
    return TQueued::Refused;
  if (FQueued >= FSettings.MaxQueued && Drop(lock)) return TQueued::Queued;
  FFilling.Append(Frame);
  ++FQueued;
  // Kept for a new link: a dispatcher there knows none of them.
  if (MsgType == qmmRegisterDestination)
    FRegistrations.insert_or_assign(std::string(DispatchID), std::string(Frame));
  else if (MsgType == qmmUnregisterDestination)
    if (const auto it = FRegistrations.find(DispatchID); it != FRegistrations.end())
      FRegistrations.erase(it);
  lock.unlock();
  FWork.notify_one();
  return TQueued::Queued;
}

std::size_t TPipeline::EnqueueMany(std::span<const std::string_view> Frames) {
  if (Frames.empty()) return 0;
  std::unique_lock lock(FLock);
  if (!FRunning || FStop || std::exchange(FRefused, false)) return 0;
  if (FUnreachableUntil != TClock::time_point{} && TClock::now() < FUnreachableUntil) return 0;
  if (FQueued >= FSettings.MaxQueued && Drop(lock)) return 1;
  const std::size_t take = std::min(Frames.size(), FSettings.MaxQueued - FQueued);
  for (const std::string_view frame : Frames.first(take)) FFilling.Append(frame);
  FQueued += take;
  lock.unlock();
  FWork.notify_one();
  return take;
}

// The queue is full: true when the frame is dropped (counted), false when
// room was made while waiting.
bool TPipeline::Drop(std::unique_lock<std::mutex>& Lock) {
  if (FSettings.WhenFull == TQueueFull::Block) {
    const auto deadline = DeadlineAfter(FReplyTimeout());
    const bool room = FProgress.wait_until(Lock, deadline, [&] {
      return FQueued < FSettings.MaxQueued || FStop;
    });
    if (room && !FStop) return false;
  }
  ++FDropped;  // the writer, busy while the queue is full, reports it
  Lock.unlock();
  return true;
}

bool TPipeline::Flush(TDeadline Deadline) {
  std::unique_lock lock(FLock);
  while (FQueued > 0 && FRunning && !FStop && FUnreachableUntil == TClock::time_point{}) {
    if (FProgress.wait_until(lock, Deadline) == std::cv_status::timeout) break;
  }
  return FQueued == 0;
}

std::uint64_t TPipeline::Dropped() const {
  std::lock_guard lock(FLock);
  return FDropped;
}

TPipelineSettings TPipeline::Settings() const {
  std::lock_guard lock(FLock);
  return FSettings;
}

void TPipeline::SetSettings(const TPipelineSettings& Value) {
  {
    std::lock_guard lock(FLock);
    FSettings = Value;
    FSettings.MaxQueued = std::max<std::size_t>(FSettings.MaxQueued, 1);
  }
  FProgress.notify_all();  // a larger queue has room for those who wait
}

void TPipeline::Run() {
  for (;;) {
    bool report = false;
    {
      std::unique_lock lock(FLock);
      FWork.wait(lock, [&] { return FStop || FFilling.Frames() > 0 || FInFlightFrames > 0; });
      if (FStop) return;
      report = FDropped != FReported;
      if (FFilling.Frames() > 0 && FInFlightFrames < kMaxInFlight) {
        if (FInFlightFrames == 0) FLastProgress = TClock::now();
        FInFlightFrames += FFilling.Frames();
        FInFlight.push_back(std::move(FFilling));
        FFilling.Clear();
        if (!FSpare.empty()) {
          FFilling = std::move(FSpare.back());
          FSpare.pop_back();
        }
      }
    }
    if (report) ReportDrops(false);
    if (FSocket.IsOpen() || EnsureLink()) Pump();
  }
}

// Opens a new link and queues on it what the last one left: the
// registrations first, then every frame not answered there.
bool TPipeline::EnsureLink() {
  if (!FOpen(FSocket)) {
    FRetryDelay = std::clamp<std::chrono::milliseconds>(FRetryDelay * 2, kFirstRetry, kLastRetry);
    std::unique_lock lock(FLock);
    FUnreachableUntil = TClock::now() + FRetryDelay;
    FProgress.notify_all();  // Flush gives up: nothing can be answered now
    FWork.wait_for(lock, FRetryDelay, [&] { return FStop; });
    return false;
  }
  FRetryDelay = {};
  TBatch resend;
  {
    std::lock_guard lock(FLock);
    FUnreachableUntil = {};
    if (FLinksOpened++ > 0)
      for (const auto& entry : FRegistrations) resend.Append(entry.second);
  }
  resend.Skip = resend.Frames();
  for (const TBatch& batch : FInFlight) {
    for (std::size_t i = std::max(batch.Answered, batch.Skip); i < batch.Frames(); ++i) {
      const std::size_t begin = i == 0 ? 0 : batch.Ends[i - 1];
      resend.Append(std::string_view(batch.Bytes).substr(begin, batch.Ends[i] - begin));
    }
  }
  FInFlight.clear();
  FInFlightFrames = resend.Frames();
  if (FInFlightFrames > 0) FInFlight.push_back(std::move(resend));
  FLastProgress = TClock::now();
  return true;
}

// Sends what the kernel takes, then waits for replies (or, with the kernel
// full, for room) and reads them. The writer sends again once replies came
// or its wait ran out (kReplySlice): the frames queued meanwhile go out as
// one batch. A writer that sent each trickle at once would spin on a core
// while the dispatcher, the one that has to answer, waits for it. Sending and
// reading in one loop: a peer blocked on its replies to us is never left
// waiting while we wait to send.
void TPipeline::Pump() {
  bool unsent = false;
  for (TBatch& batch : FInFlight) {
    if (batch.Sent == batch.Bytes.size()) continue;
    std::size_t sent = 0;
    if (FSocket.SendSome(std::string_view(batch.Bytes).substr(batch.Sent), sent) !=
        TExchange::Replied)
      return LinkFailed(false);
    batch.Sent += sent;
    if (sent > 0) FLastProgress = TClock::now();
    if (batch.Sent < batch.Bytes.size()) {
      unsent = true;
      break;
    }
  }
  if (FInFlightFrames == 0) return;
  const auto now = TClock::now();
  const auto limit = FLastProgress + FReplyTimeout();
  const TDeadline deadline = std::min<TDeadline>(now + kReplySlice, limit);
  const TSocket::TReady ready = FSocket.WaitReady(unsent, deadline);
  if (ready.Read)
    ReadReplies();
  else if (!ready.Write && TClock::now() >= limit)
    LinkFailed(true);
}

void TPipeline::ReadReplies() {
  std::size_t got = 0;
  if (FSocket.ReceiveSome(FReadBuffer.data(), FReadBuffer.size(), TClock::now(), got) !=
      TExchange::Replied)
    return LinkFailed(false);
  if (got == 0) return;
  std::string_view data(FReadBuffer.data(), got);
  std::size_t counted = 0;
  bool refused = false;
  bool ok = true;
  if (!FReplyBytes.empty()) {
    const std::size_t take = std::min(protocol::kReplySize - FReplyBytes.size(), data.size());
    FReplyBytes.append(data.substr(0, take));
    data.remove_prefix(take);
    if (FReplyBytes.size() == protocol::kReplySize) {
      ok = MatchReply(protocol::GetInt32(reinterpret_cast<const std::uint8_t*>(FReplyBytes.data())),
                      counted, refused);
      FReplyBytes.clear();
    }
  }
  for (; ok && data.size() >= protocol::kReplySize; data.remove_prefix(protocol::kReplySize))
    ok = MatchReply(protocol::GetInt32(reinterpret_cast<const std::uint8_t*>(data.data())), counted,
                    refused);
  if (counted > 0)
    if (const TAnsweredHook hook = gAnsweredHook.load(std::memory_order_relaxed)) hook(counted);
  if (ok) FReplyBytes.assign(data);
  FLastProgress = TClock::now();
  FStalled = false;
  {
    std::lock_guard lock(FLock);
    FQueued -= std::min(FQueued, counted);
    FRefused = FRefused || refused;
  }
  FProgress.notify_all();
  if (!ok) LinkFailed(false);  // a reply nothing asked for: out of step
}

bool TPipeline::MatchReply(std::int32_t Value, std::size_t& Counted, bool& Refused) {
  if (FInFlight.empty()) return false;
  TBatch& batch = FInFlight.front();
  if (batch.Answered++ >= batch.Skip) {
    ++Counted;
    Refused = Refused || Value == 0;
  }
  --FInFlightFrames;
  if (batch.Answered == batch.Frames()) {
    Recycle(std::move(batch));
    FInFlight.pop_front();
  }
  return true;
}

void TPipeline::Recycle(TBatch&& Batch) {
  Batch.Clear();
  if (Batch.Bytes.capacity() > kKeptCapacity) return;
  std::lock_guard lock(FLock);
  if (FSpare.size() < kSpareBatches) FSpare.push_back(std::move(Batch));
}

// What the link carried without its reply stays in FInFlight, for the next.
void TPipeline::LinkFailed(bool TimedOut) {
  FSocket.Close();
  FReplyBytes.clear();
  if (TimedOut) FStalled = true;
}

void TPipeline::ReportDrops(bool Final) {
  std::uint64_t dropped = 0, total = 0;
  {
    std::lock_guard lock(FLock);
    const auto now = TClock::now();
    if (FDropped == FReported || (!Final && now < FNextReport)) return;
    dropped = FDropped - FReported;
    total = FReported = FDropped;
    FNextReport = now + kReportInterval;
  }
  try {
    TQMEventLog log("Quillmar");
    log.WriteEntry(std::to_string(dropped) + " queued messages were dropped before they reached " +
                       "the dispatcher (" + std::to_string(total) + " in all).",
                   etWarning, 0, 0);
  } catch (...) {
    // A log that refuses us has nowhere else to go; sending goes on.
  }
}

}  // namespace quillmar::detail
