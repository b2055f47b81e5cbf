#include "TcpForwarder.h"

#include "ForwardFrame.h"

#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarTransports.h>

#include <algorithm>
#include <span>

namespace quillmar::dispatcher {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kBatch = 256;
// A sender that waits for each reply sends one message at a time; gathering
// them for a moment spares a wake of two threads for each. A forwarded
// message reaches the remote at most this much later, unnoticed in a log;
// at 2 ms the forwarding threads took twice the processor time per message.
constexpr auto kLinger = 10ms;
constexpr std::size_t kMaxWindow = 4096;
constexpr std::size_t kWindowBytes = 16u << 20;
constexpr auto kReplyTimeout = 2000ms;
// The transport tries to connect again on its own, at most a second apart;
// waiting longer here would only leave a remote that is back idle.
constexpr auto kLongestPause = 1000ms;

// The transport, keeping track of what it has queued since everything was
// last answered, so that what is left unanswered at the end counts our
// messages and not our registrations. It closes without withdrawing the
// registration: the remote ends it with the link anyway, and a withdrawal
// would be one more frame to wait for when the remote is gone.
class TForwardConnection final : public TQuillmarTcpConnection {
 public:
  using TQuillmarTcpConnection::TQuillmarTcpConnection;

  // Waits up to Timeout for every reply; false when some are missing.
  bool Answered(std::chrono::milliseconds Timeout) {
    if (!Flush(Timeout)) return false;
    FQueued.clear();
    return true;
  }

  // Queues frames built here from packets that arrived (ForwardFrame.h), as
  // many of the first as the transport takes; how many that was.
  std::size_t SendFrames(std::span<const std::string_view> Frames) {
    const std::size_t taken = QueueFrames(Frames);
    FQueued.insert(FQueued.end(), taken, true);
    return taken;
  }

  // Ends the pipelined mode, waiting up to Grace for replies; how many of
  // our messages were still unanswered then.
  std::uint64_t Close(std::chrono::milliseconds Grace) {
    FClosing = true;
    WithdrawRegistrations();
    TPipelineSettings settings = PipelineSettings();
    settings.ShutdownTimeout = Grace;
    SetPipelineSettings(settings);
    const std::uint64_t before = DroppedMessages();
    SetPipelined(false);
    // Replies come in order: the frames left are the last ones queued.
    const std::size_t left = std::min<std::size_t>(DroppedMessages() - before, FQueued.size());
    return static_cast<std::uint64_t>(std::count(FQueued.end() - static_cast<std::ptrdiff_t>(left),
                                                 FQueued.end(), true));
  }

 protected:
  TLinkTransmission TransmitOn(const TQuillmarMessage& Msg, std::uint64_t Link) override {
    const TLinkTransmission sent = TQuillmarTcpConnection::TransmitOn(Msg, Link);
    if (sent.Outcome == TLinkOutcome::Replied && sent.Reply != 0)
      FQueued.push_back(Msg.MsgType() != qmmRegisterDestination);
    return sent;
  }
  bool DispatcherStalled() const override {
    return FClosing || TQuillmarTcpConnection::DispatcherStalled();
  }

 private:
  std::vector<bool> FQueued;  // since all was answered: true for a message
  bool FClosing = false;
};

}  // namespace

TTcpForwarder::TTcpForwarder(TTcpForwardTarget Target, std::size_t Capacity, TReporter Report)
    : TQueuedOutlet("TCP to " + Target.Host + ":" + std::to_string(Target.Port), Capacity,
                    std::move(Report),
                    // A compressed frame is made anew anyway: keep the message.
                    Target.Compressed ? TQueueKeeps::Messages : TQueueKeeps::Packets),
      FTarget(std::move(Target)),
      FWindow(std::clamp<std::size_t>(Capacity / 2, 1, kMaxWindow)) {
  Start();
}

TTcpForwarder::~TTcpForwarder() { Stop(); }

void TTcpForwarder::Run() {
  TForwardConnection link(FTarget.Host, FTarget.Port);
  link.SetConnectTimeout(1000ms);
  link.SetReplyTimeout(kReplyTimeout);
  link.SetMessageFormat(FTarget.Compressed ? mfCompressed : mfDefault);
  // Room beyond the window for our registration: a send never waits on the
  // transport's own queue, whose wait would end in a drop.
  link.SetPipelineSettings({.MaxQueued = FWindow + 16, .WhenFull = TQueueFull::Block});
  link.SetPipelined(true);
  TQuillmarDestination remote;
  remote.SetAsString(FTarget.RemoteDestination);  // checked when the route was made
  std::string dispatchID;
  TDateTime dispatchIDDate{};
  const TQuillmarSender sender{"", remote, dispatchID, dispatchIDDate};

  TBackoff backoff;
  bool down = false;
  std::size_t unanswered = 0, unansweredBytes = 0;
  // Waits for every reply; false, and the operator told once, when the
  // remote cannot be reached or does not answer in time. InHand: the
  // batch's messages not handed on yet.
  const auto answered = [&](std::size_t inHand) {
    if (!link.Answered(kReplyTimeout)) {
      if (!down) Note("cannot reach the remote, or it does not answer; messages wait in the queue");
      down = true;
      return false;
    }
    if (down) Note("reached again; forwarding what waited");
    down = false;
    backoff.Reset();
    unanswered = unansweredBytes = 0;
    SetUnanswered(0, inHand);
    return true;
  };

  // Hands on the Count messages of a batch in order, Send(i, n) handing on
  // up to n of them from the i-th and giving how many it did (0: none
  // queued), Bytes(i) the i-th's size; false when the outlet closed before
  // all were.
  const auto forward = [&](std::size_t count, const auto& send, const auto& bytes) {
    std::size_t done = 0;
    bool closing = false;
    while (done < count) {
      const bool full = unanswered >= FWindow || unansweredBytes >= kWindowBytes;
      std::size_t taken = 0;
      if (!full || answered(count - done)) {
        // As many as the window has room for, each going while the bytes
        // before it are within it.
        std::size_t n = 0;
        for (std::size_t b = unansweredBytes;
             done + n < count && unanswered + n < FWindow && b < kWindowBytes; ++n)
          b += bytes(done + n);
        // 0 is a refusal of an earlier message, told now, or no link to be
        // had just now; a second try tells which.
        taken = send(done, n);
        if (taken == 0 && (taken = send(done, n)) != 0) CountLost(1, "refused by the remote");
      }
      if (taken > 0) {
        for (std::size_t i = done; i < done + taken; ++i) unansweredBytes += bytes(i);
        unanswered += taken;
        done += taken;
        continue;
      }
      if (!down) Note("cannot reach the remote, or it does not answer; messages wait in the queue");
      down = true;
      if (!Pause(std::min<std::chrono::milliseconds>(backoff.Next(), kLongestPause))) {
        closing = true;
        break;
      }
    }
    // Nothing more to send: the replies are waited for now rather than when
    // the window next fills, so that what they free counts against the
    // queue's bound at once and a remote that went away is told of.
    if (!closing && unanswered > 0 && QueueEmpty()) answered(0);
    SetUnanswered(unanswered, count - done);
    if (closing) CountLost(count - done, "remote not reachable when the outlet closed");
    return !closing;
  };

  if (FTarget.Compressed) {
    std::vector<TQuillmarMessage> batch;
    while (Next(batch, kBatch, kLinger)) {
      const bool open = forward(
          batch.size(),
          [&](std::size_t i, std::size_t) -> std::size_t {
            return link.SendQuillmarMessage(sender, batch[i]) != 0 ? 1 : 0;
          },
          [&](std::size_t i) { return batch[i].MsgText().size() + batch[i].Details().size(); });
      batch.clear();
      if (!open) break;
    }
  } else {
    TPacketBatch batch;
    TQuillmarMessage msg;
    std::string frame;
    // The day of the last message that went through the connection's own
    // send: the DispatchID it registered holds for messages of that day, and
    // one of another day goes that way again, so that the connection gives
    // a new DispatchID when its day rule says so.
    std::int32_t registeredDay = 0;
    // The batch's frames, made before any is queued and queued together, so
    // that the writer sends them in one write; empty where a message goes
    // through the connection's own send.
    TPacketBatch frames;
    std::string framesID;  // the DispatchID they name
    std::vector<std::string_view> run;
    const auto prepare = [&] {
      frames.Clear();
      framesID = dispatchID;
      for (std::size_t i = 0; i < batch.Size(); ++i) {
        const std::int32_t day = batch.Day(i);
        frames.AppendBuilt(day, [&](std::string& bytes) {
          return day != 0 && day == registeredDay &&
                 BuildForwardFrame(batch.Packet(i), framesID, bytes);
        });
      }
    };
    const auto send = [&](std::size_t i, std::size_t n) -> std::size_t {
      if (!frames.Packet(i).empty() && framesID == dispatchID) {
        run.clear();
        for (std::size_t k = i; k < i + n && !frames.Packet(k).empty(); ++k)
          run.push_back(frames.Packet(k));
        return link.SendFrames(run);
      }
      const std::string_view packet = batch.Packet(i);
      const std::int32_t day = batch.Day(i);
      frame.clear();
      if (day != 0 && day == registeredDay && BuildForwardFrame(packet, dispatchID, frame)) {
        const std::string_view one = frame;
        return link.SendFrames({&one, 1});
      }
      msg.SetAsTransportPacket(packet);  // read once already, on the loop
      const std::int32_t reply = link.SendQuillmarMessage(sender, msg);
      if (reply != 0) registeredDay = day;
      return reply != 0 ? 1 : 0;
    };
    while (Next(batch, kLinger)) {
      prepare();
      if (!forward(batch.Size(), send, [&](std::size_t i) { return batch.Packet(i).size(); }))
        break;
    }
  }
  CountLost(link.Close(GraceLeft()), "sent but not answered when the outlet closed");
}

}  // namespace quillmar::dispatcher
