// QMDispatcher: an outlet whose messages a thread of its own carries away.
//
// Deliver copies the message into a queue bounded in messages (the
// --forward-queue setting, the batch the thread has in hand included) and in
// bytes (kQueueBytes) and returns; a full queue drops the message and counts
// it. An outlet made to keep packets queues the packet as it arrived instead
// of the decoded message, in batches that share one buffer (PacketBatch.h).
// The thread takes messages off the queue
// and says, by reason, how many it could not hand on. Counts and notes reach
// the reporter at Tick, on the loop thread, at most once a second each, so a
// remote that is gone costs one line a second rather than one per message;
// every count ends up in a line of its own ("N lost in all").
//
// Closing (BeginClose, or Stop, which the derived destructor calls first)
// gives the thread kStopGrace to hand on what is queued; what is left then
// is counted and reported before the destructor returns. BeginClose only
// starts the grace, so a table can close outlets on a thread of its own and
// let their graces run side by side.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Outlet.h"
#include "PacketBatch.h"

namespace quillmar::dispatcher {

inline constexpr std::chrono::milliseconds kStopGrace{2000};
inline constexpr std::size_t kQueueBytes = 64u << 20;

// What an outlet's queue keeps of each message.
enum class TQueueKeeps { Messages, Packets };

class TQueuedOutlet : public TOutlet {
 public:
  // Name starts every report line ("TCP to host:port").
  TQueuedOutlet(std::string Name, std::size_t Capacity, TReporter Report,
                TQueueKeeps Keeps = TQueueKeeps::Messages);
  ~TQueuedOutlet() override;
  TQueuedOutlet(const TQueuedOutlet&) = delete;
  TQueuedOutlet& operator=(const TQueuedOutlet&) = delete;

  void Deliver(const TQuillmarMessage& Msg, std::string_view Packet) final;
  // An outlet that keeps packets needs no message built for it.
  bool TakesPacketOnly() const noexcept final { return FKeeps == TQueueKeeps::Packets; }
  void DeliverPacket(std::string_view Packet, std::int32_t Day) final;
  void Tick(TOutletClock::time_point Now) override;
  bool MayWaitOnClose() const noexcept override { return true; }
  void BeginClose() override;

  const std::string& Name() const noexcept { return FName; }
  // Stopping, and the grace for handing on what is queued is over.
  bool GraceOver() const;

 protected:
  using TClock = std::chrono::steady_clock;

  // The derived constructor calls Start last, the derived destructor Stop
  // first: Run uses the derived members.
  void Start();
  void Stop();

  // The thread's body; returns when Next says there is nothing more.
  virtual void Run() = 0;

  // For Run: waits up to Linger for Max to be there (when none came, for a
  // message and then up to Linger again) and takes up to Max. A message
  // waits at most about Linger while the thread is free. False once stopping
  // and the queue is empty, or the grace after stopping is over.
  bool Next(std::vector<TQuillmarMessage>& Out, std::size_t Max,
            std::chrono::milliseconds Linger = std::chrono::milliseconds(0));
  // The same for an outlet that keeps packets: the next batch of at most
  // kPacketBatch, Out's storage going back to the queue.
  bool Next(TPacketBatch& Out, std::chrono::milliseconds Linger);
  static constexpr std::size_t kPacketBatch = 256;
  // For Run: Count messages were handed on without word yet that they
  // arrived, and InHand of the last batch taken are not handed on yet; both
  // count against the capacity until this says fewer. A message handed on
  // counts once, not also as part of the batch it came in.
  void SetUnanswered(std::size_t Count, std::size_t InHand);
  // What is left of the grace once closing, else the whole of it.
  std::chrono::milliseconds GraceLeft() const;
  // Waits Delay, or less when stopping; false when stopping.
  bool Pause(std::chrono::milliseconds Delay);
  bool Stopping() const;
  // Nothing is queued: the next Next would wait for a message.
  bool QueueEmpty() const;
  // How many messages could not be handed on, and why (one count per reason).
  void CountLost(std::uint64_t Count, const std::string& Why);
  // A line for the operator; the same line twice in a row is said once.
  void Note(const std::string& Text);

 private:
  void Report(const std::string& Line);
  void PassOn();
  bool StartClosing();  // requires FLock; false when closing already
  // Requires FLock: messages queued, in either form.
  std::size_t Queued() const noexcept { return FQueue.size() + FPacketCount; }
  // Requires FLock: waits as Next says; false when there is nothing more.
  bool WaitForWork(std::unique_lock<std::mutex>& Lock, std::size_t Max,
                   std::chrono::milliseconds Linger);
  void KeepPacket(std::string_view Packet, std::int32_t Day);  // requires FLock
  // Require FLock: whether a message of Bytes has room (else it is counted
  // as lost); and, once it is queued, whether the thread wants waking.
  bool Admit(std::size_t Bytes);
  bool Added(std::size_t Bytes);

  const std::string FName;
  const std::size_t FCapacity;
  const TReporter FReport;
  const TQueueKeeps FKeeps;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  struct TQueued {
    TQuillmarMessage Msg;
    std::size_t Bytes;  // its packet's size, near enough its own
  };
  std::deque<TQueued> FQueue;
  std::deque<TPacketBatch> FPackets;  // the last one fills
  std::vector<TPacketBatch> FSpare;    // emptied batches, to fill again
  std::size_t FPacketCount = 0;
  std::size_t FQueuedBytes = 0;
  std::size_t FInHand = 0;  // taken by the thread's last Next: still held
  std::size_t FUnanswered = 0;
  bool FStopping = false;
  bool FIdle = false;           // the thread waits for a message: wake it
  std::size_t FLingerFor = 0;   // the thread lingers: wake it once this many wait
  TClock::time_point FGraceEnd{};
  std::map<std::string, std::uint64_t> FLost;        // counted by the thread, by reason
  std::map<std::string, std::uint64_t> FLostShown;   // the same, as last reported
  std::vector<std::string> FNotes;
  std::string FLastNote;
  TOutletClock::time_point FNextReport{};
  std::thread FThread;
};

// Waiting times after failures: 100 ms, doubling, at most 5 s.
class TBackoff {
 public:
  std::chrono::milliseconds Next() {
    const auto now = FDelay;
    FDelay = std::min(FDelay * 2, std::chrono::milliseconds(5000));
    return now;
  }
  void Reset() { FDelay = std::chrono::milliseconds(100); }

 private:
  std::chrono::milliseconds FDelay{100};
};

}  // namespace quillmar::dispatcher
