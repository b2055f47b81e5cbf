// QMDispatcher: places messages go besides the viewer.
//
// Every destination kind that leaves the process (log files, other
// dispatchers, UDP, HTTP endpoints, log collectors) is an outlet. The loop
// hands each message to the outlets of its route, so an outlet must return
// at once: it buffers, or queues for a thread of its own, and a slow disk or
// an absent peer never holds up a sender. Outlets are shared through a
// table (OutletTable.h), so two registrations naming the same file or peer
// feed one writer, and an outlet lives as long as some registration uses
// it; its destructor hands on what it holds, bounded in time.
//
// Trouble is told through the reporter the outlet was made with, once per
// kind of trouble rather than once per message, and only from the loop
// thread: an outlet with a thread of its own keeps its notes until Tick.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillmar::dispatcher {

using TOutletClock = std::chrono::steady_clock;
using TReporter = std::function<void(std::string_view)>;

class TOutlet {
 public:
  virtual ~TOutlet() = default;
  // Msg is the decoded message; Packet its packet as it arrived, inflated.
  virtual void Deliver(const TQuillmarMessage& Msg, std::string_view Packet) = 0;
  // As Deliver, with the message's JSON line (FormatJsonLine) when some step
  // made it already, else empty; an outlet that needs it fills it in for the
  // next. The worker formats big messages off the loop this way.
  virtual void DeliverPrepared(const TQuillmarMessage& Msg, std::string_view Packet,
                               std::string& JsonLine) {
    (void)JsonLine;
    Deliver(Msg, Packet);
  }
  // True when all the outlet keeps of a message is its JSON line: the loop
  // then hands it just the line (DeliverLine) and need not build a message.
  virtual bool TakesLineOnly() const noexcept { return false; }
  virtual void DeliverLine(std::string_view JsonLine) { (void)JsonLine; }
  // The same for an outlet that keeps only the packet and the day of its
  // time stamp (DeliverPacket; Day 0 when it has none).
  virtual bool TakesPacketOnly() const noexcept { return false; }
  virtual void DeliverPacket(std::string_view Packet, std::int32_t Day) {
    (void)Packet;
    (void)Day;
  }
  // Called from the loop at least every kOutletTick: flush buffers that are
  // due, retry, pass on notes gathered by a thread.
  virtual void Tick(TOutletClock::time_point Now) { (void)Now; }
  // True when closing may wait on a remote (a queue to see through): the
  // table then closes the outlet off the loop.
  virtual bool MayWaitOnClose() const noexcept { return false; }
  // Starts closing without waiting; the destructor finishes it.
  virtual void BeginClose() {}
};

inline constexpr std::chrono::milliseconds kOutletTick{100};

}  // namespace quillmar::dispatcher
