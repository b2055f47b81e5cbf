#include <quillmar/QuillmarTransports.h>

#include "QuillmarPayload.h"
#include "platform/posix/QuillmarLaunch.h"
#include "platform/posix/QuillmarSocket.h"
#include <quillmar/QuillmarPlatform.h>

#include <algorithm>
#include <thread>
#include <unistd.h>

namespace quillmar {
namespace {

using namespace std::chrono_literals;

// A spawned dispatcher gets this long to end after SIGTERM before we stop
// waiting to reap it.
constexpr auto kCloseWait = 2s;
constexpr auto kStartPollInterval = 10ms;

}  // namespace

TQuillmarCopyDataConnection::TQuillmarCopyDataConnection()
    : FEncoder(std::make_unique<detail::TPayloadEncoder>()) {}

TQuillmarCopyDataConnection::~TQuillmarCopyDataConnection() {
  WithdrawRegistrations();
  std::lock_guard lock(FMutex);
  CloseLink();
}

std::chrono::milliseconds TQuillmarCopyDataConnection::DispatcherStartTimeout() const {
  std::lock_guard lock(FSettingsMutex);
  return FStartTimeout;
}

void TQuillmarCopyDataConnection::SetDispatcherStartTimeout(std::chrono::milliseconds Value) {
  std::lock_guard lock(FSettingsMutex);
  FStartTimeout = Value;
}

std::chrono::milliseconds TQuillmarCopyDataConnection::ReplyTimeout() const {
  std::lock_guard lock(FSettingsMutex);
  return FReplyTimeout;
}

void TQuillmarCopyDataConnection::SetReplyTimeout(std::chrono::milliseconds Value) {
  std::lock_guard lock(FSettingsMutex);
  FReplyTimeout = Value;
}

void TQuillmarCopyDataConnection::CloseLink() noexcept {
  detail::CloseSocket(FSocket);
  FLinkChecked = false;
}

TQuillmarCopyDataConnection::TLink TQuillmarCopyDataConnection::OpenLink() {
  if (FSocket >= 0) {
    if (!detail::LinkBroken(FSocket)) return TLink::Open;
    CloseLink();
    detail::ReapAdoptedChildren();  // the dispatcher we started may have ended
  }
  const auto deadline = detail::DeadlineAfter(ReplyTimeout());
  switch (detail::ConnectLocal(GetDispatcherSocketPath(), deadline, FSocket)) {
    case detail::TConnectResult::Connected:
      FFoundDispatcher = true;
      return TLink::Open;
    case detail::TConnectResult::NotListening:
      return TLink::Absent;
    default:
      return TLink::Unusable;
  }
}

bool TQuillmarCopyDataConnection::LaunchDispatcher() {
  const std::string path = GetDispatcherPath();
  if (!detail::IsExecutableFile(path)) return false;
  detail::ReapAdoptedChildren();
  const pid_t pid = detail::SpawnDetached(path);
  if (pid <= 0) return false;
  const auto deadline = detail::DeadlineAfter(DispatcherStartTimeout());
  while (OpenLink() == TLink::Absent) {
    if (detail::ChildEnded(pid)) return false;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= decltype(left)::zero()) break;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kStartPollInterval));
  }
  detail::AdoptChild(pid);
  return FSocket >= 0;
}

bool TQuillmarCopyDataConnection::CheckDispatcher() {
  std::lock_guard lock(FMutex);
  try {
    TLink link = OpenLink();
    if (link == TLink::Absent) {
      LaunchDispatcher();
      link = OpenLink();
    }
    FLinkChecked = link == TLink::Open;
    return FLinkChecked;
  } catch (...) {
    CloseLink();
    return false;
  }
}

std::int32_t TQuillmarCopyDataConnection::TransmitMessage(const TQuillmarMessage& Msg) {
  std::lock_guard lock(FMutex);
  try {
    // Right after CheckDispatcher the link is known good; otherwise (a
    // withdrawal at the end, another thread's turn) look at it first.
    const bool ready = (FLinkChecked && FSocket >= 0) || OpenLink() == TLink::Open;
    FLinkChecked = false;
    if (!ready) return 0;
    const std::string_view frame = FEncoder->BuildFrame(Msg, MessageFormat());
    std::int32_t reply = 0;
    const bool ok = !frame.empty() &&
                    detail::ExchangeFrame(FSocket, frame, detail::DeadlineAfter(ReplyTimeout()), reply);
    FEncoder->Release();
    if (!ok) CloseLink();
    return ok ? reply : 0;
  } catch (...) {
    CloseLink();
    return 0;
  }
}

void TQuillmarCopyDataConnection::CloseDispatcher() {
  std::lock_guard lock(FMutex);
  if (!FFoundDispatcher || OpenLink() != TLink::Open) return;
  pid_t pid = 0;
  uid_t uid = 0;
  const bool known = detail::PeerCredentials(FSocket, pid, uid);
  CloseLink();
  // Never signal ourselves: a dispatcher may live inside this process.
  if (!known || pid <= 0 || pid == ::getpid()) return;
  if (detail::TerminateProcess(pid)) detail::AwaitAdoptedChild(pid, kCloseWait);
}

}  // namespace quillmar
