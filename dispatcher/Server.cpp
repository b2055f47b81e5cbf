/*
 * Runs the dispatcher's single-threaded epoll loop. Open makes the epoll and signal descriptors
 * and the viewer stream, and must come before AddListener and Run, which use its epoll descriptor.
 * Each epoll event carries a 64-bit tag that Dispatch sorts into worker replies, viewer-stream
 * events, client links or listeners. An accepted socket must pass its listener's room check and a
 * peer check before AddClient gives it an id and a slot in FClients. The frame budget is enforced
 * after every event, and the sweep, outlet tick and console flushes run after every wait.
 */
#include "Server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace quillmar::dispatcher {

namespace {

// Size of FScratch, the one read buffer that every link's OnReadable shares; sharing it works
// because only the loop thread reads.
constexpr std::size_t kReadChunk = 64 * 1024;
// With level-triggered epoll, a listener with a backlog stays ready. Capping accepts per turn lets
// links and signals be served between rounds.
constexpr int kAcceptsPerTurn = 64;
// epoll tags below kFirstLinkId name the loop's own descriptors.
constexpr std::uint64_t kSignalTag = 1;
constexpr std::uint64_t kWorkerTag = 2;
constexpr std::uint64_t kFirstListenerTag = 16;
// Link ids count up from here, so no link id can equal the signal, worker or listener tags
// (listener N is tagged 16 + N).
constexpr std::uint64_t kFirstLinkId = 1024;
// Descriptors kept free of links: listeners, epoll, log files being appended.
constexpr rlim_t kSpareDescriptors = 64;

// Stores Tag in data.u64, the value Run reads back to tell the sources apart; on false, errno is
// left as epoll_ctl set it.
bool Watch(int Epoll, int Fd, std::uint64_t Tag, std::uint32_t Events) {
  epoll_event ev{};
  ev.events = Events;
  ev.data.u64 = Tag;
  return epoll_ctl(Epoll, EPOLL_CTL_ADD, Fd, &ev) == 0;
}

}  // namespace

TDispatcherServer::TDispatcherServer(TMessageHandler& Handler, const TDispatcherLimits& Limits,
                                     TConsoleWriter& Viewer, TConsoleWriter& Reports,
                                     TViewerBacklog& Backlog)
    : FHandler(Handler),
      FLimits(Limits),
      FViewer(Viewer),
      FReports(Reports),
      FBacklog(Backlog),
      FBudget(Limits.MaxBufferedFrames),
      FNextId(kFirstLinkId),
      FNextSweep(TClock::now()),
      FScratch(kReadChunk) {}

TDispatcherServer::~TDispatcherServer() {
  // Links and viewers go before the epoll descriptor they are watched by.
  FClients.clear();
  // FStream is declared before FEpoll and would otherwise be destroyed after it; resetting it here
  // removes the viewers before the epoll descriptor closes.
  FStream.reset();
}

bool TDispatcherServer::Open(std::string& Error) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  FEpoll.Reset(epoll_create1(EPOLL_CLOEXEC));
  FSignals.Reset(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
  // A held descriptor that AcceptOne gives up when the process runs out, so that one pending
  // connection can be taken and closed.
  FSpareFd.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!FEpoll.Valid() || !FSignals.Valid() || FHandler.WorkerFd() < 0 ||
      !Watch(FEpoll.Get(), FSignals.Get(), kSignalTag, EPOLLIN) ||
      !Watch(FEpoll.Get(), FHandler.WorkerFd(), kWorkerTag, EPOLLIN)) {
    Error = std::string("cannot set up the event loop: ") + std::strerror(errno);
    return false;
  }
  FitDescriptorLimit();
  // The stream watches viewer sockets through the epoll descriptor, so it can only be made once
  // that descriptor exists.
  FStream.emplace(FBacklog, FEpoll.Get(), FLimits.MaxViewers);
  return true;
}

// Both listeners at their limit must still fit in our descriptors, or a full
// TCP side would take the local socket's room after all.
void TDispatcherServer::FitDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    // If raising the limit fails, the limit actually in force is read back, and the room below is
    // computed from it.
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
  }
  // Example: a limit of 1024 gives room 960. With MaxLocalLinks 100, TCP keeps 860, and a TCP
  // limit of 1000 is lowered to 860 with one report. A limit of 64 or less leaves room 1.
  const std::size_t room =
      limit.rlim_cur > kSpareDescriptors ? limit.rlim_cur - kSpareDescriptors : 1;
  FLimits.MaxLocalLinks = std::min(FLimits.MaxLocalLinks, room);
  const std::size_t tcpRoom = room - FLimits.MaxLocalLinks;
  if (FLimits.MaxTcpLinks > tcpRoom) {
    Report("only " + std::to_string(limit.rlim_cur) + " file descriptors allowed; TCP links " +
           "limited to " + std::to_string(tcpRoom) + " to keep room for " +
           std::to_string(FLimits.MaxLocalLinks) + " local ones");
    FLimits.MaxTcpLinks = tcpRoom;
  }
}

bool TDispatcherServer::AddListener(int Fd, bool Local, std::string& Error) {
  // The tag is the new listener's index past kFirstListenerTag, which Dispatch maps back into
  // FListeners. Max comes from FLimits as Open lowered it.
  if (!Watch(FEpoll.Get(), Fd, kFirstListenerTag + FListeners.size(), EPOLLIN)) {
    Error = std::string("cannot watch a listening socket: ") + std::strerror(errno);
    return false;
  }
  FListeners.push_back({Fd, Local, Local ? FLimits.MaxLocalLinks : FLimits.MaxTcpLinks});
  return true;
}

int TDispatcherServer::Run() {
  epoll_event events[64];
  for (;;) {
    // The timeout wakes the loop for the next sweep, outlet tick or console retry even when no
    // event arrives.
    const int n = epoll_wait(FEpoll.Get(), events, 64, WaitTimeout(TClock::now()));
    // On EINTR, n is negative, so the event loop below is skipped and the periodic work still
    // runs.
    if (n < 0 && errno != EINTR) {
      Report(std::string("event loop failed: ") + std::strerror(errno));
      return 0;
    }
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u64 == kSignalTag) {
        signalfd_siginfo info{};
        // Only a whole siginfo ends the loop; dropped lines get their final report and the reports
        // are flushed before the signal number is returned.
        if (read(FSignals.Get(), &info, sizeof(info)) == sizeof(info)) {
          ReportDroppedLines(true);
          FReports.Flush();
          return static_cast<int>(info.ssi_signo);
        }
        continue;
      }
      Dispatch(events[i].data.u64, events[i].events);
      KeepWithinBudget();  // at once: the next link may book another frame
    }
    const TClock::time_point now = TClock::now();
    if (now >= FNextSweep) Sweep(now);
    if (FHandler.HasOutlets()) FHandler.Tick(now);
    FStream->Pump();
    FViewer.Flush();
    FReports.Flush();
  }
}

int TDispatcherServer::WaitTimeout(TClock::time_point Now) const {
  // With both timeouts zero and no outlets, this returns -1, and epoll_wait blocks until an event.
  if (FViewer.Pending() || FReports.Pending()) return 20;  // a slow reader: try again soon
  const bool timed = FLimits.IdleTimeout.count() > 0 || FLimits.FrameTimeout.count() > 0;
  const int outlets = FHandler.HasOutlets() ? static_cast<int>(kOutletTick.count()) : -1;
  if (!timed) return outlets;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(FNextSweep - Now);
  // Example: a sweep due in 130 ms gives a wait of 131 ms, one past the truncated value so the
  // loop does not wake just short of it. An overdue sweep gives 0, and no wait exceeds 1000 ms.
  const int sweep =
      static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count() + 1, 0, 1000));
  return outlets < 0 ? sweep : std::min(sweep, outlets);
}

void TDispatcherServer::Dispatch(std::uint64_t Tag, std::uint32_t Events) {
  if (Tag == kWorkerTag) {
    FinishFrames();
  } else if (Tag >= kFirstLinkId && FStream->Has(Tag)) {
    FStream->OnEvent(Tag, Events);
  } else if (Tag >= kFirstLinkId) {
    ServeClient(Tag, Events);
  } else if (Tag >= kFirstListenerTag && Tag - kFirstListenerTag < FListeners.size()) {
    AcceptFrom(static_cast<std::size_t>(Tag - kFirstListenerTag));
  }
}

void TDispatcherServer::AcceptFrom(std::size_t ListenerIndex) {
  TListener& listener = FListeners[ListenerIndex];
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    detail::TUniqueFd fd = AcceptOne(listener.Fd);
    // No connection is pending, or one was refused for lack of descriptors, so this turn ends.
    if (!fd.Valid()) return;
    if (!RoomFor(listener) || (listener.Local && !AdmitLocalPeer(fd.Get())) ||
        (!listener.Local && !AdmitTcpPeer(fd.Get()))) {
      // Leaving the scope closes the refused socket through fd.
      continue;
    }
    AddClient(std::move(fd), ListenerIndex);
  }
}

// A full listener closes newcomers at once (their peers see the link end)
// rather than leave them queued, which would keep the listener ready.
bool TDispatcherServer::RoomFor(TListener& Listener) {
  // FullReported is cleared once there is room, so each new spell of being full is reported once.
  if (Listener.Count < Listener.Max) {
    Listener.FullReported = false;
    return true;
  }
  if (!Listener.FullReported) {
    Report(std::string(Listener.Local ? "local" : "TCP") + " links at their limit of " +
           std::to_string(Listener.Max) + "; further ones are closed until some end");
    Listener.FullReported = true;
  }
  return false;
}

// A socket, or none when there is nothing (more) to accept now.
detail::TUniqueFd TDispatcherServer::AcceptOne(int ListenerFd) {
  for (;;) {
    const int fd = accept4(ListenerFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) return detail::TUniqueFd(fd);
    // A peer that left before accept (ECONNABORTED) and interrupts are retried; EAGAIN and other
    // errors end the round with no socket.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if ((errno == EMFILE || errno == ENFILE) && FSpareFd.Valid()) {
      // Out of descriptors: the pending link would keep the listener ready
      // forever, so take it with the spare descriptor and close it at once.
      FSpareFd.Reset();
      detail::TUniqueFd victim(accept(ListenerFd, nullptr, nullptr));
      victim.Reset();
      // The spare is taken again so that the next shortage can be met the same way.
      FSpareFd.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
      Report("out of file descriptors; a link was refused");
    }
    return {};
  }
}

bool TDispatcherServer::AdmitLocalPeer(int Fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  // Only peers running as this process's effective user or as root are admitted; a failed
  // credential lookup refuses the link.
  if (getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (cred.uid == geteuid() || cred.uid == 0) return true;
  Report("refused a local link from user id " + std::to_string(cred.uid));
  return false;
}

// Refusals are told at the 1st, 2nd, 4th, 8th ... so a scan cannot flood
// the reports.
bool TDispatcherServer::AdmitTcpPeer(int Fd) {
  sockaddr_storage peer{};
  socklen_t len = sizeof(peer);
  if (getpeername(Fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return false;
  if (FTcpFilter.Admits(peer)) return true;
  ++FRefusedPeers;
  // Power-of-two test: 8 & 7 is 0, so the 8th refusal is reported; 6 & 5 is 4, so the 6th is not.
  if ((FRefusedPeers & (FRefusedPeers - 1)) == 0) {
    Report("refused a TCP link from " + AddressText(peer) + ", not in --allow-from (" +
           std::to_string(FRefusedPeers) + " refused so far)");
  }
  return false;
}

void TDispatcherServer::AddClient(detail::TUniqueFd Fd, std::size_t ListenerIndex) {
  TListener& listener = FListeners[ListenerIndex];
  TLinkSession session;
  // Ids only grow, so a late worker reply for a link that has ended finds no slot.
  session.Id = FNextId++;
  if (listener.Local) {
    session.Peer.Local = true;
    session.Peer.Name = "local socket";
  } else {
    const int on = 1;
    // Turns off Nagle's delay for small writes; a failure here is ignored.
    setsockopt(Fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    session.Peer = DescribeTcpPeer(Fd.Get());
  }
  // If epoll cannot take the socket, returning here closes it and leaves the listener's Count
  // unchanged.
  if (!Watch(FEpoll.Get(), Fd.Get(), session.Id, EPOLLIN)) return;
  const std::uint64_t id = session.Id;
  auto link = std::make_unique<TClientConnection>(std::move(Fd), std::move(session), FBudget,
                                                  FLimits.MaxPayload);
  // Interest starts as EPOLLIN, matching the Watch call above, so UpdateInterest skips calls that
  // would change nothing.
  FClients[id] = TClientSlot{std::move(link), ListenerIndex, EPOLLIN};
  ++listener.Count;
}

}  // namespace quillmar::dispatcher
