// QMDispatcher: the event loop's care of its links (serving, worker replies,
// time-outs, the frame budget).
#include <sys/epoll.h>

#include "Server.h"

namespace quillmar::dispatcher {

namespace {

constexpr auto kSweepEvery = std::chrono::milliseconds(250);

}  // namespace

void TDispatcherServer::ServeClient(std::uint64_t Id, std::uint32_t Events) {
  const auto it = FClients.find(Id);
  if (it == FClients.end()) return;
  TClientConnection& link = *it->second.Link;
  const bool broken = (Events & (EPOLLERR | EPOLLHUP)) != 0;
  if ((Events & EPOLLIN) || (broken && link.WantsRead())) link.OnReadable(FHandler, FScratch);
  if (Events & EPOLLOUT) link.OnWritable();
  if (broken && !link.WantsRead()) {
    DropClient(Id);
  } else {
    Settle(Id);
  }
}

void TDispatcherServer::FinishFrames() {
  for (TFrameWorker::TDone& done : FHandler.TakeFinished()) {
    // Booked until now even when the link is gone: the worker held the bytes.
    FBudget.Release(done.LinkId);
    const auto it = FClients.find(done.LinkId);
    if (it == FClients.end()) continue;
    TClientConnection& link = *it->second.Link;
    link.Resume(FHandler.Finish(done.Frame, link.Session()), FHandler);
    Settle(done.LinkId);
  }
}

// Drops a finished link, or asks epoll for what it wants next.
void TDispatcherServer::Settle(std::uint64_t Id) {
  const auto it = FClients.find(Id);
  if (it == FClients.end()) return;
  if (it->second.Link->Subscribed()) {
    MoveToStream(Id);
  } else if (it->second.Link->Finished()) {
    DropClient(Id);
  } else {
    UpdateInterest(Id, it->second);
  }
}

void TDispatcherServer::MoveToStream(std::uint64_t Id) {
  TClientConnection& link = *FClients.find(Id)->second.Link;
  epoll_ctl(FEpoll.Get(), EPOLL_CTL_DEL, link.Fd(), nullptr);
  std::string unsent;
  detail::TUniqueFd fd = link.TakeSubscriber(unsent);
  DropClient(Id);
  if (!FStream->Add(Id, std::move(fd), std::move(unsent))) {
    Report("viewers at their limit of " + std::to_string(FLimits.MaxViewers) +
           "; a subscription was closed");
  }
}

void TDispatcherServer::UpdateInterest(std::uint64_t Id, TClientSlot& Slot) {
  const std::uint32_t wanted =
      (Slot.Link->WantsRead() ? EPOLLIN : 0u) | (Slot.Link->WantsWrite() ? EPOLLOUT : 0u);
  if (wanted == Slot.Interest) return;
  epoll_event ev{};
  ev.events = wanted;
  ev.data.u64 = Id;
  if (epoll_ctl(FEpoll.Get(), EPOLL_CTL_MOD, Slot.Link->Fd(), &ev) == 0) Slot.Interest = wanted;
}

void TDispatcherServer::DropClient(std::uint64_t Id) {
  const auto it = FClients.find(Id);
  if (it == FClients.end()) return;
  TClientConnection& link = *it->second.Link;
  epoll_ctl(FEpoll.Get(), EPOLL_CTL_DEL, link.Fd(), nullptr);
  // A frame with the worker stays booked until the worker is done with it,
  // so senders that hang up at once cannot pile frames up there.
  if (!link.Waiting()) FBudget.Release(Id);
  FHandler.EndLink(link.Session());
  --FListeners[it->second.Listener].Count;
  FClients.erase(it);
}

void TDispatcherServer::KeepWithinBudget() {
  while (FBudget.Over()) {
    const std::optional<std::uint64_t> victim = FBudget.Oldest();
    if (!victim) return;  // only frames with the worker: new ones wait their turn
    Report("incomplete frames pass --max-buffered (" + std::to_string(FBudget.Total()) +
           " bytes); closed the link holding the oldest");
    DropClient(*victim);
  }
}

void TDispatcherServer::Sweep(TClock::time_point Now) {
  FNextSweep = Now + kSweepEvery;
  std::vector<std::uint64_t> idle;
  if (FLimits.IdleTimeout.count() > 0) {
    for (const auto& [id, slot] : FClients) {
      if (!slot.Link->Waiting() && Now - slot.Link->LastHeard() > FLimits.IdleTimeout) {
        idle.push_back(id);
      }
    }
  }
  for (const std::uint64_t id : idle) DropClient(id);
  std::vector<std::uint64_t> stuck;
  if (FLimits.FrameTimeout.count() > 0) stuck = FBudget.StartedBefore(Now - FLimits.FrameTimeout);
  for (const std::uint64_t id : stuck) DropClient(id);
  if (!stuck.empty()) {
    Report("closed " + std::to_string(stuck.size()) +
           " link(s) whose frame stayed incomplete past --frame-timeout");
  }
  ReportDroppedLines(false);
}

void TDispatcherServer::ReportDroppedLines(bool Final) {
  if (FViewer.Pending() && !Final) return;  // still behind: one report once it caught up
  if (const std::uint64_t dropped = FViewer.TakeDropped(); dropped > 0) {
    Report("standard output was not read in time; " + std::to_string(dropped) +
           " message(s) not shown");
  }
}

void TDispatcherServer::Report(const std::string& Text) { FHandler.Report(Text); }

}  // namespace quillmar::dispatcher
