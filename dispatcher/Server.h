// QMDispatcher: the event loop.
//
// One thread waits with epoll on the listening sockets, every client link,
// the frame worker's eventfd and a signalfd for SIGTERM and SIGINT. All
// sockets and both console streams are non-blocking and each ready link gets
// a few reads per turn at most, so a busy or hostile client, a message of
// many megabytes or a reader that stopped reading cannot hold up the others,
// nor the signals.
// Each listener has its own link limit; silent links, frames that never
// complete and the oldest incomplete frame when all of them together pass
// their bound end their links. A link that subscribes to the viewer stream
// leaves the links for the stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "AddressFilter.h"
#include "ClientConnection.h"
#include "platform/UniqueFd.h"
#include "ConsoleWriter.h"
#include "FrameBudget.h"
#include "Limits.h"
#include "MessageHandler.h"
#include "ViewerStream.h"

namespace quillmar::dispatcher {

class TDispatcherServer {
 public:
  TDispatcherServer(TMessageHandler& Handler, const TDispatcherLimits& Limits,
                    TConsoleWriter& Viewer, TConsoleWriter& Reports, TViewerBacklog& Backlog);
  ~TDispatcherServer();
  TDispatcherServer(const TDispatcherServer&) = delete;
  TDispatcherServer& operator=(const TDispatcherServer&) = delete;

  // Prepares epoll and the signalfd; SIGTERM and SIGINT must already be
  // blocked in every thread. Raises the descriptor limit as far as allowed
  // and lowers the TCP link limit should the local socket's room not fit
  // beside it. False with the reason on failure.
  bool Open(std::string& Error);
  // Serves the listening socket Fd (owned by the caller). Local links are
  // accepted only from this user (or root).
  bool AddListener(int Fd, bool Local, std::string& Error);
  // TCP peers beyond loopback that may link; the rest are closed at accept.
  void SetTcpFilter(TAddressFilter Filter) { FTcpFilter = std::move(Filter); }
  // Runs until SIGTERM or SIGINT arrives; returns that signal's number, or 0
  // when epoll fails.
  int Run();

 private:
  using TClock = std::chrono::steady_clock;

  struct TListener {
    int Fd;
    bool Local;
    std::size_t Max;
    std::size_t Count = 0;
    bool FullReported = false;
  };
  struct TClientSlot {
    std::unique_ptr<TClientConnection> Link;
    std::size_t Listener;    // index into FListeners
    std::uint32_t Interest;  // the epoll events asked for now
  };

  void FitDescriptorLimit();
  int WaitTimeout(TClock::time_point Now) const;
  void Dispatch(std::uint64_t Tag, std::uint32_t Events);
  void AcceptFrom(std::size_t ListenerIndex);
  bool RoomFor(TListener& Listener);
  detail::TUniqueFd AcceptOne(int ListenerFd);
  bool AdmitLocalPeer(int Fd);
  bool AdmitTcpPeer(int Fd);
  void AddClient(detail::TUniqueFd Fd, std::size_t ListenerIndex);
  void ServeClient(std::uint64_t Id, std::uint32_t Events);
  void FinishFrames();
  void Settle(std::uint64_t Id);
  void MoveToStream(std::uint64_t Id);
  void UpdateInterest(std::uint64_t Id, TClientSlot& Slot);
  void DropClient(std::uint64_t Id);
  void KeepWithinBudget();
  void Sweep(TClock::time_point Now);
  void ReportDroppedLines(bool Final);
  void Report(const std::string& Text);

  TMessageHandler& FHandler;
  TDispatcherLimits FLimits;
  TConsoleWriter& FViewer;
  TConsoleWriter& FReports;
  TViewerBacklog& FBacklog;
  std::optional<TViewerStream> FStream;  // made with the epoll descriptor
  TFrameBudget FBudget;
  detail::TUniqueFd FEpoll;
  detail::TUniqueFd FSignals;
  detail::TUniqueFd FSpareFd;  // given up when the process runs out of descriptors
  std::uint64_t FNextId;
  TClock::time_point FNextSweep;
  std::vector<TListener> FListeners;
  TAddressFilter FTcpFilter;
  std::uint64_t FRefusedPeers = 0;
  std::unordered_map<std::uint64_t, TClientSlot> FClients;
  std::vector<char> FScratch;
};

}  // namespace quillmar::dispatcher
