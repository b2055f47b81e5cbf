/*
 * Runs a bounded queue between the loop thread, which calls Deliver or DeliverPacket, and one
 * worker thread that runs the derived Run and pulls work with Next. All shared state sits under
 * FLock. FWake wakes the worker when Added finds it idle, or lingering with enough messages
 * waiting, and wakes it whenever closing starts. Losses are counted per reason in FLost; Tick
 * turns them into report lines at most once a second through PassOn, which reports only the growth
 * since the last line. Stop joins the worker and counts whatever is still queued as lost.
 */
#include "QueuedOutlet.h"

#include <algorithm>
#include <exception>

namespace quillmar::dispatcher {

namespace {

// Emptied batches kept to fill again: enough for a queue that drains as fast
// as it fills, while one that ran long gives its memory back.
constexpr std::size_t kSpareBatches = 4;

}  // namespace

TQueuedOutlet::TQueuedOutlet(std::string Name, std::size_t Capacity, TReporter Report,
                             TQueueKeeps Keeps)
    : FName(std::move(Name)), FCapacity(Capacity), FReport(std::move(Report)), FKeeps(Keeps) {}

TQueuedOutlet::~TQueuedOutlet() = default;

void TQueuedOutlet::Start() {
  // An exception out of Run ends the thread; it is turned into a note, so the operator hears of it
  // at the next report.
  FThread = std::thread([this] {
    try {
      Run();
    } catch (const std::exception& e) {
      Note(std::string("stopped: ") + e.what());
    }
  });
}

bool TQueuedOutlet::StartClosing() {
  // Only the first close sets the deadline, so a later Stop keeps the grace that BeginClose
  // started.
  if (FStopping) return false;
  FStopping = true;
  FGraceEnd = TClock::now() + kStopGrace;
  return true;
}

void TQueuedOutlet::BeginClose() {
  std::size_t held = 0;
  {
    std::lock_guard lock(FLock);
    if (!StartClosing()) return;
    // This is the same sum that Admit holds against the capacity: queued, taken and unanswered
    // messages.
    held = Queued() + FInHand + FUnanswered;
  }
  // Wakes the worker from an idle or lingering wait so it sees FStopping and drains within the
  // grace.
  FWake.notify_all();
  // Said at once: the loop goes on while the grace runs, and the count that
  // ends it comes later.
  if (held > 0) {
    Report("closing; up to " + std::to_string(held) + " messages not yet handed on or answered, " +
           std::to_string(kStopGrace.count() / 1000) + " s to see them through");
  }
}

void TQueuedOutlet::Stop() {
  {
    std::lock_guard lock(FLock);
    StartClosing();
  }
  FWake.notify_all();
  // The join comes before the counting below, so the worker no longer takes from the queue while
  // it is cleared.
  if (FThread.joinable()) FThread.join();
  {
    std::lock_guard lock(FLock);
    if (Queued() != 0) FLost["not handed on before the outlet closed"] += Queued();
    FQueue.clear();
    FPackets.clear();
    FPacketCount = 0;
    FQueuedBytes = 0;
  }
  // Reports the final counts at once instead of waiting for a Tick that may never come.
  PassOn();
}

void TQueuedOutlet::Deliver(const TQuillmarMessage& Msg, std::string_view Packet) {
  // An outlet that keeps packets stores the raw packet with its stamp's day and never copies the
  // decoded message.
  if (FKeeps == TQueueKeeps::Packets) return DeliverPacket(Packet, Msg.TimeStamp().Date);
  bool wake = false;
  {
    std::lock_guard lock(FLock);
    if (!Admit(Packet.size())) return;
    FQueue.push_back({Msg, Packet.size()});
    wake = Added(Packet.size());
  }
  // The notify comes after the lock is released, so the woken thread need not block on FLock at
  // once.
  if (wake) FWake.notify_one();
}

void TQueuedOutlet::DeliverPacket(std::string_view Packet, std::int32_t Day) {
  bool wake = false;
  {
    std::lock_guard lock(FLock);
    if (!Admit(Packet.size())) return;
    KeepPacket(Packet, Day);
    wake = Added(Packet.size());
  }
  if (wake) FWake.notify_one();
}

bool TQueuedOutlet::Admit(std::size_t Bytes) {
  // Capacity counts messages the worker holds or has sent without an answer, not only those
  // queued. For example, capacity 1000 with 600 queued, 256 in hand and 144 unanswered refuses the
  // next message.
  if (Queued() + FInHand + FUnanswered >= FCapacity) {
    ++FLost["queue full (--forward-queue " + std::to_string(FCapacity) + ")"];
    return false;
  }
  // The byte limit applies only when something is queued, so a single message larger than
  // kQueueBytes still gets into an empty queue.
  if (FQueuedBytes + Bytes > kQueueBytes && Queued() != 0) {
    ++FLost["queue full (" + std::to_string(kQueueBytes >> 20) + " MiB)"];
    return false;
  }
  return true;
}

bool TQueuedOutlet::Added(std::size_t Bytes) {
  FQueuedBytes += Bytes;
  // An idle worker is woken at the first message, and a lingering one only once its batch is full;
  // otherwise its timed wait picks the message up.
  return FIdle || (FLingerFor != 0 && Queued() >= FLingerFor);
}

void TQueuedOutlet::KeepPacket(std::string_view Packet, std::int32_t Day) {
  // A new batch starts when there is none or the last one holds kPacketBatch packets; an emptied
  // spare is reused before a new one is made.
  if (FPackets.empty() || FPackets.back().Size() >= kPacketBatch) {
    if (FSpare.empty()) {
      FPackets.emplace_back();
    } else {
      FPackets.push_back(std::move(FSpare.back()));
      FSpare.pop_back();
    }
  }
  FPackets.back().Append(Packet, Day);
  ++FPacketCount;
}

void TQueuedOutlet::Tick(TOutletClock::time_point Now) {
  if (Now < FNextReport) return;
  FNextReport = Now + std::chrono::seconds(1);
  PassOn();
}

void TQueuedOutlet::PassOn() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(FLock);
    lines.swap(FNotes);
    std::uint64_t total = 0, fresh = 0;
    std::string why;
    for (const auto& [reason, count] : FLost) {
      total += count;
      const std::uint64_t shown = FLostShown[reason];
      // Only reasons whose count grew since the last report appear. For example, reason "x" at 10
      // after 7 were shown gives "3 more messages lost (3 x); 10 lost in all".
      if (count == shown) continue;
      fresh += count - shown;
      why += (why.empty() ? "" : ", ") + std::to_string(count - shown) + " " + reason;
      FLostShown[reason] = count;
    }
    if (fresh != 0) {
      lines.push_back(std::to_string(fresh) + " more messages lost (" + why + "); " +
                      std::to_string(total) + " lost in all");
    }
  }
  // Report is called outside FLock, so a slow reporter does not hold up Deliver.
  for (const std::string& line : lines) Report(line);
}

void TQueuedOutlet::Report(const std::string& Line) {
  if (FReport) FReport(FName + ": " + Line);
}

bool TQueuedOutlet::WaitForWork(std::unique_lock<std::mutex>& Lock, std::size_t Max,
                                std::chrono::milliseconds Linger) {
  FInHand = 0;  // the caller is done with the last batch
  // Deliver wakes a lingering thread only once Max are there, an idle one
  // at the first message. Lingering after each batch before going idle lets
  // a steady trickle cost one timed wait per Linger and no wake from the
  // loop; a Linger that brought nothing leaves the thread idle.
  const auto linger = [&] {
    if (Linger.count() <= 0 || FStopping || Queued() >= Max) return;
    FLingerFor = Max;
    FWake.wait_for(Lock, Linger, [&] { return FStopping || Queued() >= Max; });
    FLingerFor = 0;
  };
  linger();
  if (Queued() == 0) {
    FIdle = true;
    FWake.wait(Lock, [this] { return FStopping || Queued() != 0; });
    FIdle = false;
    linger();
  }
  // While not stopping, the worker always goes on; once stopping, it goes on only while something
  // is queued and the grace has not run out.
  return !FStopping || (Queued() != 0 && TClock::now() < FGraceEnd);
}

bool TQueuedOutlet::Next(TPacketBatch& Out, std::chrono::milliseconds Linger) {
  std::unique_lock lock(FLock);
  Out.Clear();
  // The returned batch's storage is kept for reuse, up to kSpareBatches of them; Out is then a
  // fresh batch, so a false return hands back an empty one.
  if (FSpare.size() < kSpareBatches) FSpare.push_back(std::move(Out));
  Out = TPacketBatch();
  if (!WaitForWork(lock, kPacketBatch, Linger)) return false;
  Out = std::move(FPackets.front());
  FPackets.pop_front();
  // The counters drop by the whole batch, and its size becomes FInHand, so it counts against the
  // capacity until SetUnanswered lowers it.
  FPacketCount -= Out.Size();
  FQueuedBytes -= Out.Bytes();
  FInHand = Out.Size();
  return true;
}

bool TQueuedOutlet::Next(std::vector<TQuillmarMessage>& Out, std::size_t Max,
                         std::chrono::milliseconds Linger) {
  std::unique_lock lock(FLock);
  if (!WaitForWork(lock, Max, Linger)) return false;
  // Out is appended to, not cleared, so messages already in it count toward Max.
  while (Out.size() < Max && !FQueue.empty()) {
    FQueuedBytes -= FQueue.front().Bytes;
    Out.push_back(std::move(FQueue.front().Msg));
    FQueue.pop_front();
  }
  FInHand = Out.size();
  return true;
}

void TQueuedOutlet::SetUnanswered(std::size_t Count, std::size_t InHand) {
  std::lock_guard lock(FLock);
  FUnanswered = Count;
  // FInHand can only fall here; an InHand larger than what was taken leaves it unchanged.
  FInHand = std::min(FInHand, InHand);
}

std::chrono::milliseconds TQueuedOutlet::GraceLeft() const {
  std::lock_guard lock(FLock);
  if (!FStopping) return kStopGrace;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(FGraceEnd - TClock::now());
  // Clamped so a caller past the deadline gets zero rather than a negative wait.
  return std::max(left, std::chrono::milliseconds(0));
}

bool TQueuedOutlet::Pause(std::chrono::milliseconds Delay) {
  std::unique_lock lock(FLock);
  // wait_for with a predicate returns true when FStopping became true, so this returns false
  // exactly when stopping.
  return !FWake.wait_for(lock, Delay, [this] { return FStopping; });
}

bool TQueuedOutlet::Stopping() const {
  std::lock_guard lock(FLock);
  return FStopping;
}

bool TQueuedOutlet::QueueEmpty() const {
  std::lock_guard lock(FLock);
  return Queued() == 0;
}

bool TQueuedOutlet::GraceOver() const {
  std::lock_guard lock(FLock);
  return FStopping && TClock::now() >= FGraceEnd;
}

void TQueuedOutlet::CountLost(std::uint64_t Count, const std::string& Why) {
  if (Count == 0) return;
  std::lock_guard lock(FLock);
  FLost[Why] += Count;
}

void TQueuedOutlet::Note(const std::string& Text) {
  std::lock_guard lock(FLock);
  // Only consecutive repeats are dropped: A, B, A keeps all three.
  if (Text == FLastNote) return;
  FLastNote = Text;
  FNotes.push_back(Text);
}

}  // namespace quillmar::dispatcher
