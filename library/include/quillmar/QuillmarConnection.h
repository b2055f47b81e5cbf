// QuillmarConnection: the client side of a dispatcher link.
//
// A connection tells the dispatcher which destination string belongs to each
// logger's DispatchID (registration, message type 91), withdraws such
// registrations (type 92), and hands every message to its transport. The
// transports derive from it: TQuillmarCopyDataConnection (the per-user local
// socket) and TQuillmarTcpConnection (TCP).
//
// A transport that keeps a link may find it replaced by a new one (the
// dispatcher restarted, or dropped the link). A new link may reach a
// dispatcher that never saw this connection's registrations, so each
// DispatchID is registered again on a new link before its first message
// there. A frame under which the link ended before any byte of the reply came
// was not taken: it goes out once more on a new link. A frame that ran out of
// time may have been taken and is not sent again.
//
// Thread-safety: SendQuillmarMessage may be called from any thread; the
// registration bookkeeping runs under the connection's recursive lock, the
// transmission itself outside it (a transport serialises its own socket).
// Transport failures never throw out of SendQuillmarMessage: they give 0.
#pragma once

#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Callback.h>
#include <quillmar/rtl/Durations.h>
#include <quillmar/rtl/Lock.h>
#include <quillmar/rtl/Object.h>
#include <quillmar/rtl/Types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

class TQuillmarLogger;
class TQuillmarDestination;
namespace detail {
class TFrameLink;
}  // namespace detail

enum TQuillmarMessageFormat { mfDefault = 0, mfCompressed = 1 };

// What a connection needs to know of the one who sends: the destination to
// register (a logger's own or the manager's default) and the category the
// bookkeeping records carry, plus the sender's DispatchID and the day it was
// made, which the connection replaces under its lock when needed.
struct TQuillmarSender {
  std::string_view Category;
  TQuillmarDestination& Destination;
  std::string& DispatchID;
  TDateTime& DispatchIDDate;
};

// How one frame's transmission ended, as a transport that keeps a link
// tells it.
enum class TLinkOutcome {
  Replied,           // Reply is the dispatcher's answer (0: refused)
  LinkReplaced,      // the link asked for was gone and a new one is open: nothing sent
  EndedBeforeReply,  // the link ended before any byte of the reply: the frame was not taken
  Failed,            // no link, a time-out or another error: the frame may have been taken
};

struct TLinkTransmission {
  std::int32_t Reply = 0;
  TLinkOutcome Outcome = TLinkOutcome::Failed;
};

// What a pipelined connection does with a message while its queue is full.
enum class TQueueFull {
  Block,  // wait for room, at most the reply time-out; then drop it
  Drop,   // drop it at once
};

// The pipelined mode's settings. Dropped messages are counted and the count
// written to the system log.
struct TPipelineSettings {
  std::size_t MaxQueued = 65'536;  // messages queued or not yet answered
  TQueueFull WhenFull = TQueueFull::Block;
  // How long the connection's end waits for what is queued to be answered.
  std::chrono::milliseconds ShutdownTimeout{2'000};
};

class TQuillmarConnection : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarConnection)

  TQuillmarConnection();
  // Withdraws what is still registered. A derived transport must call
  // WithdrawRegistrations() at the start of its own destructor, while its
  // socket is still usable.
  ~TQuillmarConnection() override;

  // Registers the logger's DispatchID when needed, then transmits Msg with
  // the DispatchID written into it. Returns the dispatcher's reply; 0 means
  // not delivered. An invalid destination raises EQuillmarInvalidDestination.
  std::int32_t SendQuillmarMessage(const TQuillmarSender& Sender, TQuillmarMessage& Msg);
  // The same for Logger, whose DispatchID is kept in the two variables.
  std::int32_t SendQuillmarMessage(TQuillmarLogger& Logger, std::string& DispatchID,
                                   TDateTime& DispatchIDDate, TQuillmarMessage& Msg);

  // Ends the dispatcher this connection found (the local transport only).
  virtual void CloseDispatcher() {}
  // Where the dispatcher is, for reports: a socket path or host:port. Base: "".
  virtual std::string DispatcherAddress() const { return {}; }

  TQuillmarMessageFormat MessageFormat() const noexcept { return FMessageFormat; }
  void SetMessageFormat(TQuillmarMessageFormat Value) noexcept { FMessageFormat = Value; }

  // Pipelined mode (the local and TCP transports; others ignore it). A
  // send encodes its frame into the connection's queue and returns at once;
  // one writer thread sends what is queued in as few writes as it can and
  // reads the replies behind, in order. The wire is the same: any
  // dispatcher serves it unchanged. A 0 reply switches the logger off at
  // its next send, as in the waiting mode. When a link fails, the messages
  // not yet answered are sent again on a new link after the DispatchIDs
  // are registered there again: every message arrives at least once, and
  // a message the old link carried without its reply coming back may
  // arrive twice. Switching off waits (as Flush, up to the shut-down
  // time-out) for what is queued.
  void SetPipelined(bool Value);
  bool Pipelined() const;
  void SetPipelineSettings(const TPipelineSettings& Value);
  TPipelineSettings PipelineSettings() const;
  // Waits until every queued message is answered, the dispatcher cannot be
  // reached, or Timeout passes; true when nothing is left unanswered.
  bool Flush(std::chrono::milliseconds Timeout = std::chrono::milliseconds(10'000));
  // Messages dropped by the pipelined mode so far (queue full, or still
  // queued at the end).
  std::uint64_t DroppedMessages() const;
  // Pipelined mode: queues Frame, a message's frame (header and payload)
  // encoded elsewhere, as it is. Its DispatchID must be one this connection
  // registered with an earlier SendQuillmarMessage; nothing is registered
  // here. Returns 1 when queued, 0 when not: not pipelined, an earlier frame
  // refused, or no link to be had just now.
  std::int32_t QueueFrame(std::string_view Frame);
  // The same for several frames under one lock of the queue, so the writer
  // sends them together. A full queue takes only as many as it has room
  // for. Returns how many of the first frames were taken (a frame the full
  // queue dropped counts as taken, as DroppedMessages counts it); 0 as
  // QueueFrame's 0.
  std::size_t QueueFrames(std::span<const std::string_view> Frames);

  // The day used for the DispatchID day rule; tests replace it.
  using TTodayFunc = TCallback<TDateTime()>;
  void SetTodayFunc(TTodayFunc Func);

 protected:
  // Makes sure a dispatcher can be reached. Base: true.
  virtual bool CheckDispatcher() { return true; }
  // Sends one record and returns the reply, 0 for failure. Base: 0.
  virtual std::int32_t TransmitMessage(const TQuillmarMessage& /*Msg*/) { return 0; }
  // For a transport that keeps a link: the number of its open link, opening
  // one when needed (a new number is a new link), 0 when none can be had.
  // Base: 1, one link for ever.
  virtual std::uint64_t OpenLink() { return 1; }
  // Sends one record on link Link only. Base: TransmitMessage, as a reply.
  virtual TLinkTransmission TransmitOn(const TQuillmarMessage& Msg, std::uint64_t Link);
  // The dispatcher stopped answering (a frame ran out of time and none was
  // answered since): withdrawals are not worth another wait. Base: false.
  virtual bool DispatcherStalled() const { return false; }
  // Withdraws every registered DispatchID, in the order they were made,
  // stopping once the dispatcher stalled.
  void WithdrawRegistrations();
  // The frame link of a transport that keeps one; the pipelined mode runs
  // on it. Base: none.
  virtual detail::TFrameLink* FrameLink() const noexcept { return nullptr; }

 private:
  struct TDestinationEntry {
    std::string DispatchID;
    // The code of the destination registered for DispatchID. Kept apart from
    // Registered because a destination string may itself hash to -1.
    std::int32_t Code = -1;
    bool Registered = false;
    std::uint64_t Link = 0;  // the link the registration went out on
  };

  static std::string CreateDispatchID();
  void NewDispatchID(std::string& DispatchID, TDateTime& DispatchIDDate, TDateTime Today,
                     std::size_t& Index);
  std::size_t IndexOf(const std::string& DispatchID) const noexcept;
  TLinkTransmission SendOnce(const TQuillmarSender& Sender, TQuillmarMessage& Msg);
  TLinkTransmission EnsureRegistered(const TQuillmarSender& Sender, std::uint64_t Link,
                                     TDateTime Today);
  TLinkTransmission RegisterDestination(const std::string& DispatchID, std::string_view Category,
                                        TQuillmarDestination& Destination, std::uint64_t Link);
  bool UnregisterDestination(const std::string& DispatchID, std::string_view Category);
  std::int32_t SafeTransmit(const TQuillmarMessage& Msg) noexcept;
  TLinkTransmission SafeTransmitOn(const TQuillmarMessage& Msg, std::uint64_t Link) noexcept;
  TDateTime Today(const TQuillmarMessage& Msg) const;

  TRecursiveLock FLock;
  std::vector<TDestinationEntry> FDestinationCodes;
  TQuillmarMessageFormat FMessageFormat = mfDefault;
  TTodayFunc FTodayFunc;
  bool FWithdrawn = false;
};

}  // namespace quillmar
