/*
 * Reaches the dispatcher over a per-user local socket and starts the configured dispatcher program
 * when nothing listens there. TLocalLink, a TFrameLink, supplies the Connect and Reach hooks the
 * frame link calls, launches the dispatcher and polls until it answers or a start time-out runs
 * out, then adopts the spawned child for later reaping. CloseDispatcher signals that process to
 * end. TQuillmarCopyDataConnection owns one TLocalLink and forwards its time-outs, checks and
 * transmissions to it.
 */
#include <quillmar/QuillmarTransports.h>

#include "QuillmarFrameLink.h"
#include "platform/Launch.h"
#include <quillmar/QuillmarPlatform.h>

#include <algorithm>
#include <thread>

namespace quillmar {
namespace detail {
namespace {

using namespace std::chrono_literals;

// A spawned dispatcher gets this long to end after SIGTERM before we stop
// waiting to reap it.
constexpr auto kCloseWait = 2s;
constexpr auto kStartPollInterval = 10ms;

}  // namespace

// The per-user local socket; when nothing listens there, the configured
// dispatcher is started.
class TLocalLink final : public TFrameLink {
 public:
  ~TLocalLink() override { EndPipeline(); }

  std::chrono::milliseconds StartTimeout() const noexcept { return FStartTimeout.load(); }
  void SetStartTimeout(std::chrono::milliseconds Value) noexcept { FStartTimeout.store(Value); }

  // When pipelined, returns true without touching the socket. Otherwise, under FLinkLock, an
  // absent listener triggers one launch attempt and a second EnsureOpen; only TPeer::Open counts.
  // Any exception closes the link and reports false.
  bool CheckDispatcher() {
    if (Pipelined()) return true;  // the pipeline's writer finds it
    std::lock_guard lock(FLinkLock);
    try {
      TPeer peer = EnsureOpen();
      if (peer == TPeer::Absent) {
        LaunchDispatcher([this] { return EnsureOpen(); });
        peer = EnsureOpen();
      }
      MarkChecked(peer == TPeer::Open);
      return peer == TPeer::Open;
    } catch (...) {
      CloseLink();
      return false;
    }
  }

  void CloseDispatcher() {
    std::lock_guard lock(FLinkLock);
    // Only a dispatcher this link has connected to at some point is closed, and only if the link
    // opens now.
    if (!FFoundDispatcher || EnsureOpen() != TPeer::Open) return;
    TProcessId pid = 0;
    // The peer's process id is read before CloseLink, while the socket is still connected.
    const bool known = Socket().PeerProcess(pid);
    CloseLink();
    // Never signal ourselves: a dispatcher may live inside this process.
    if (!known || pid <= 0 || pid == CurrentProcessId()) return;
    // After a successful signal, waits up to kCloseWait to reap the child.
    if (TerminateProcess(pid)) AwaitAdoptedChild(pid, kCloseWait);
  }

 protected:
  TPeer Connect(TSocket& Socket) override {
    // Connected records that a dispatcher was found; NotListening is Absent, which lets callers
    // launch one; every other result is Unusable and does not launch.
    switch (Socket.ConnectLocal(GetDispatcherSocketPath(), DeadlineAfter(ReplyTimeout()))) {
      case TConnectResult::Connected:
        FFoundDispatcher = true;
        return TPeer::Open;
      case TConnectResult::NotListening:
        return TPeer::Absent;
      default:
        return TPeer::Unusable;
    }
  }

  // The dispatcher we started may have ended.
  void LinkLost() noexcept override { ReapAdoptedChildren(); }

  bool Reach(TSocket& Socket) override {
    const auto look = [&] { return Connect(Socket); };
    // A connection found at once is enough; otherwise a launch must succeed and leave the socket
    // open.
    return look() == TPeer::Open || (LaunchDispatcher(look) && Socket.IsOpen());
  }

 private:
  // Starts the dispatcher and waits until Look finds it.
  template <class TLook>
  bool LaunchDispatcher(TLook Look) {
    // Gives up at once when the configured path is not an executable file or the spawn fails.
    const std::string path = GetDispatcherPath();
    if (!IsExecutableFile(path)) return false;
    ReapAdoptedChildren();
    const TProcessId pid = SpawnDetached(path);
    if (pid <= 0) return false;
    const auto deadline = DeadlineAfter(StartTimeout());
    // Polls every kStartPollInterval, sleeping less near the deadline; with the default 10 s start
    // time-out that is up to about 1000 looks. A child that exits returns false. When the time
    // runs out the child is still adopted and true returned, so the caller's next look decides.
    while (Look() == TPeer::Absent) {
      if (ChildEnded(pid)) return false;
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= decltype(left)::zero()) break;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kStartPollInterval));
    }
    AdoptChild(pid);
    return true;
  }

  bool FFoundDispatcher = false;  // guarded by FLinkLock
  // Atomic so the start time-out can be read and set without FLinkLock.
  std::atomic<std::chrono::milliseconds> FStartTimeout{std::chrono::milliseconds(10'000)};
};

}  // namespace detail

TQuillmarCopyDataConnection::TQuillmarCopyDataConnection()
    : FLink(std::make_unique<detail::TLocalLink>()) {}

TQuillmarCopyDataConnection::~TQuillmarCopyDataConnection() {
  // Registrations are withdrawn first, while the link can still carry them, and only then does the
  // pipeline end.
  WithdrawRegistrations();
  FLink->EndPipeline();
}

detail::TFrameLink* TQuillmarCopyDataConnection::FrameLink() const noexcept { return FLink.get(); }

std::string TQuillmarCopyDataConnection::DispatcherAddress() const {
  return GetDispatcherSocketPath();
}

std::chrono::milliseconds TQuillmarCopyDataConnection::DispatcherStartTimeout() const {
  return FLink->StartTimeout();
}

void TQuillmarCopyDataConnection::SetDispatcherStartTimeout(std::chrono::milliseconds Value) {
  FLink->SetStartTimeout(Value);
}

std::chrono::milliseconds TQuillmarCopyDataConnection::ReplyTimeout() const {
  return FLink->ReplyTimeout();
}

void TQuillmarCopyDataConnection::SetReplyTimeout(std::chrono::milliseconds Value) {
  FLink->SetReplyTimeout(Value);
}

bool TQuillmarCopyDataConnection::CheckDispatcher() { return FLink->CheckDispatcher(); }

std::int32_t TQuillmarCopyDataConnection::TransmitMessage(const TQuillmarMessage& Msg) {
  return FLink->Transmit(Msg, MessageFormat()).Reply;
}

std::uint64_t TQuillmarCopyDataConnection::OpenLink() { return FLink->OpenLink(); }

TLinkTransmission TQuillmarCopyDataConnection::TransmitOn(const TQuillmarMessage& Msg,
                                                          std::uint64_t Link) {
  // The result is turned into a TLinkTransmission, the outcome form that SendOnce and
  // EnsureRegistered inspect.
  return detail::AsTransmission(FLink->Transmit(Msg, MessageFormat(), Link));
}

// WithdrawRegistrations stops its loop once this is true.
bool TQuillmarCopyDataConnection::DispatcherStalled() const { return FLink->Stalled(); }

void TQuillmarCopyDataConnection::CloseDispatcher() { FLink->CloseDispatcher(); }

}  // namespace quillmar
