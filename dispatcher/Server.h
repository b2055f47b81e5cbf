// QMDispatcher: the event loop.
//
// One thread waits with epoll on the listening sockets, every client link
// and a signalfd for SIGTERM and SIGINT. All sockets are non-blocking and
// each ready link gets one read per turn, so a busy or hostile client cannot
// hold up the others.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ClientConnection.h"
#include "platform/UniqueFd.h"
#include "MessageHandler.h"

namespace quillmar::dispatcher {

class TDispatcherServer {
 public:
  // Links beyond this many are accepted and closed at once.
  static constexpr std::size_t kMaxClients = 1000;

  explicit TDispatcherServer(TFrameSink& Sink);
  ~TDispatcherServer();
  TDispatcherServer(const TDispatcherServer&) = delete;
  TDispatcherServer& operator=(const TDispatcherServer&) = delete;

  // Prepares epoll and the signalfd; SIGTERM and SIGINT must already be
  // blocked in every thread. False with the reason on failure.
  bool Open(std::string& Error);
  // Serves the listening socket Fd (owned by the caller). Local links are
  // accepted only from this user (or root).
  bool AddListener(int Fd, bool Local, std::string& Error);
  // Runs until SIGTERM or SIGINT arrives; returns that signal's number, or 0
  // when epoll fails.
  int Run();

 private:
  struct TListener {
    int Fd;
    bool Local;
  };
  struct TClientSlot {
    std::unique_ptr<TClientConnection> Link;
    std::uint32_t Interest;  // the epoll events asked for now
  };

  void AcceptFrom(const TListener& Listener);
  detail::TUniqueFd AcceptOne(int ListenerFd);
  bool AdmitLocalPeer(int Fd);
  void AddClient(detail::TUniqueFd Fd, TPeerInfo Peer);
  void ServeClient(int Fd, std::uint32_t Events);
  void UpdateInterest(int Fd, TClientSlot& Slot);
  void DropClient(int Fd);
  void Report(const std::string& Text);

  TFrameSink& FSink;
  detail::TUniqueFd FEpoll;
  detail::TUniqueFd FSignals;
  detail::TUniqueFd FSpareFd;  // given up when the process runs out of descriptors
  std::vector<TListener> FListeners;
  std::unordered_map<int, TClientSlot> FClients;
  std::vector<char> FScratch;
};

}  // namespace quillmar::dispatcher
