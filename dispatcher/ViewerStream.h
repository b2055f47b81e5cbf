// QMDispatcher: the viewers subscribed to the message stream.
//
// Each viewer reads the backlog from its own position: first what the
// backlog held when it subscribed, then every message as it is delivered.
// Writes never wait: a viewer's socket takes what it takes, the rest waits
// for the next turn of the loop, and a viewer that falls behind the backlog's
// oldest message gets a "missed" frame with the count it lost instead. So a
// slow viewer costs memory bounded by the backlog and one outgoing batch,
// and no sender waits for it. Single-threaded (the event loop).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "ViewerBacklog.h"
#include "platform/UniqueFd.h"

namespace quillmar::dispatcher {

class TViewerStream {
 public:
  // Bytes of frames a viewer is handed per batch.
  static constexpr std::size_t kBatchBytes = 256 * 1024;

  // Watches viewers on the epoll descriptor Epoll (not owned).
  TViewerStream(TViewerBacklog& Backlog, int Epoll, std::size_t MaxViewers);
  ~TViewerStream();
  TViewerStream(const TViewerStream&) = delete;
  TViewerStream& operator=(const TViewerStream&) = delete;

  // Takes a subscribed, non-blocking socket under the epoll tag Id; Unsent
  // goes out first. False (socket closed) when MaxViewers are attached.
  bool Add(std::uint64_t Id, detail::TUniqueFd Fd, std::string Unsent);
  bool Has(std::uint64_t Id) const { return FViewers.count(Id) != 0; }
  std::size_t Count() const noexcept { return FViewers.size(); }
  // Epoll reported Events for viewer Id.
  void OnEvent(std::uint64_t Id, std::uint32_t Events);
  // Hands every viewer what its socket takes now.
  void Pump();

 private:
  struct TViewer {
    detail::TUniqueFd Fd;
    std::uint64_t Next;  // backlog number of the next message to send
    std::string Out;
    std::size_t OutPos = 0;
    std::uint32_t Interest;
  };

  // False when the viewer is gone.
  bool Feed(TViewer& Viewer);
  void Refill(TViewer& Viewer);
  void Watch(std::uint64_t Id, TViewer& Viewer, std::uint32_t Events);
  void Drop(std::uint64_t Id);

  TViewerBacklog& FBacklog;
  int FEpoll;
  std::size_t FMaxViewers;
  std::unordered_map<std::uint64_t, TViewer> FViewers;
};

}  // namespace quillmar::dispatcher
