#include "Server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace quillmar::dispatcher {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kAcceptsPerTurn = 64;

}  // namespace

TDispatcherServer::TDispatcherServer(TFrameSink& Sink) : FSink(Sink), FScratch(kReadChunk) {}

TDispatcherServer::~TDispatcherServer() { FClients.clear(); }

bool TDispatcherServer::Open(std::string& Error) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  FEpoll.Reset(epoll_create1(EPOLL_CLOEXEC));
  FSignals.Reset(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
  FSpareFd.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = FSignals.Get();
  if (!FEpoll.Valid() || !FSignals.Valid() ||
      epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, FSignals.Get(), &ev) != 0) {
    Error = std::string("cannot set up the event loop: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool TDispatcherServer::AddListener(int Fd, bool Local, std::string& Error) {
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = Fd;
  if (epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, Fd, &ev) != 0) {
    Error = std::string("cannot watch a listening socket: ") + std::strerror(errno);
    return false;
  }
  FListeners.push_back({Fd, Local});
  return true;
}

int TDispatcherServer::Run() {
  epoll_event events[64];
  for (;;) {
    const int n = epoll_wait(FEpoll.Get(), events, 64, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      Report(std::string("event loop failed: ") + std::strerror(errno));
      return 0;
    }
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == FSignals.Get()) {
        signalfd_siginfo info{};
        if (read(FSignals.Get(), &info, sizeof(info)) == sizeof(info))
          return static_cast<int>(info.ssi_signo);
        continue;
      }
      bool isListener = false;
      for (const TListener& l : FListeners) {
        if (l.Fd == fd) {
          AcceptFrom(l);
          isListener = true;
        }
      }
      if (!isListener) ServeClient(fd, events[i].events);
    }
  }
}

void TDispatcherServer::AcceptFrom(const TListener& Listener) {
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    detail::TUniqueFd fd = AcceptOne(Listener.Fd);
    if (!fd.Valid()) return;
    if (FClients.size() >= kMaxClients || (Listener.Local && !AdmitLocalPeer(fd.Get()))) continue;
    TPeerInfo peer;
    if (Listener.Local) {
      peer.Local = true;
      peer.Name = "local socket";
    } else {
      const int on = 1;
      setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
      peer = DescribeTcpPeer(fd.Get());
    }
    AddClient(std::move(fd), std::move(peer));
  }
}

// A socket, or none when there is nothing (more) to accept now.
detail::TUniqueFd TDispatcherServer::AcceptOne(int ListenerFd) {
  for (;;) {
    const int fd = accept4(ListenerFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) return detail::TUniqueFd(fd);
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if ((errno == EMFILE || errno == ENFILE) && FSpareFd.Valid()) {
      // Out of descriptors: the pending link would keep the listener ready
      // forever, so take it with the spare descriptor and close it at once.
      FSpareFd.Reset();
      detail::TUniqueFd victim(accept(ListenerFd, nullptr, nullptr));
      victim.Reset();
      FSpareFd.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
      Report("out of file descriptors; a link was refused");
    }
    return {};
  }
}

bool TDispatcherServer::AdmitLocalPeer(int Fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (cred.uid == geteuid() || cred.uid == 0) return true;
  Report("refused a local link from user id " + std::to_string(cred.uid));
  return false;
}

void TDispatcherServer::AddClient(detail::TUniqueFd Fd, TPeerInfo Peer) {
  const int fd = Fd.Get();
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = fd;
  if (epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, fd, &ev) != 0) return;
  FClients[fd] = TClientSlot{std::make_unique<TClientConnection>(Fd.Release(), std::move(Peer)), EPOLLIN};
}

void TDispatcherServer::ServeClient(int Fd, std::uint32_t Events) {
  const auto it = FClients.find(Fd);
  if (it == FClients.end()) return;
  TClientConnection& link = *it->second.Link;
  const bool broken = (Events & (EPOLLERR | EPOLLHUP)) != 0;
  if ((Events & EPOLLIN) || (broken && link.WantsRead())) {
    link.OnReadable(FSink, FScratch);
  }
  if (Events & EPOLLOUT) link.OnWritable();
  if (link.Finished() || (broken && !link.WantsRead())) {
    DropClient(Fd);
  } else {
    UpdateInterest(Fd, it->second);
  }
}

void TDispatcherServer::UpdateInterest(int Fd, TClientSlot& Slot) {
  const std::uint32_t wanted =
      (Slot.Link->WantsRead() ? EPOLLIN : 0u) | (Slot.Link->WantsWrite() ? EPOLLOUT : 0u);
  if (wanted == Slot.Interest) return;
  epoll_event ev{};
  ev.events = wanted;
  ev.data.fd = Fd;
  if (epoll_ctl(FEpoll.Get(), EPOLL_CTL_MOD, Fd, &ev) == 0) Slot.Interest = wanted;
}

void TDispatcherServer::DropClient(int Fd) {
  epoll_ctl(FEpoll.Get(), EPOLL_CTL_DEL, Fd, nullptr);
  FClients.erase(Fd);
}

void TDispatcherServer::Report(const std::string& Text) {
  const std::string line = "QMDispatcher: " + Text + "\n";
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace quillmar::dispatcher
