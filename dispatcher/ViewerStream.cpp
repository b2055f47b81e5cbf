/*
 * Sends each subscribed viewer the backlog's packets as stream frames, without blocking the event
 * loop. Pump, run by the loop, and OnEvent, run for epoll events, both go through Feed. Feed sends
 * the unsent rest of the viewer's batch and calls Refill to build the next batch from the backlog
 * when it runs out. A viewer asks for EPOLLOUT only while its socket has left part of a batch
 * unsent; Pump skips such viewers and waits for OnEvent. Viewers whose socket closes or fails are
 * removed by Drop, which unregisters them from epoll before the descriptor closes.
 */
#include "ViewerStream.h"

#include <quillmar/QuillmarProtocol.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

namespace quillmar::dispatcher {

namespace {

void AppendFrame(std::string& Out, std::int32_t Kind, std::string_view Payload) {
  const protocol::Header h = protocol::MakeHeader(Kind, static_cast<std::int32_t>(Payload.size()));
  Out.append(reinterpret_cast<const char*>(h.data()), h.size());
  Out.append(Payload);
}

void AppendMissed(std::string& Out, std::uint64_t Count) {
  // Counts above the int32 range are capped, so 3,000,000,000 missed is sent as 2147483647.
  std::uint8_t count[4];
  const auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  protocol::PutInt32(count, static_cast<std::int32_t>(std::min(Count, most)));
  AppendFrame(Out, protocol::kKindStreamMissed,
              std::string_view(reinterpret_cast<const char*>(count), sizeof(count)));
}

}  // namespace

TViewerStream::TViewerStream(TViewerBacklog& Backlog, int Epoll, std::size_t MaxViewers)
    : FBacklog(Backlog), FEpoll(Epoll), FMaxViewers(MaxViewers) {}

TViewerStream::~TViewerStream() {
  for (auto& [id, viewer] : FViewers) epoll_ctl(FEpoll, EPOLL_CTL_DEL, viewer.Fd.Get(), nullptr);
}

bool TViewerStream::Add(std::uint64_t Id, detail::TUniqueFd Fd, std::string Unsent) {
  if (FViewers.size() >= FMaxViewers) return false;
  // A new viewer starts at the oldest kept message, so after Unsent it receives the whole backlog;
  // Interest starts as EPOLLIN to match the registration below.
  TViewer viewer{std::move(Fd), FBacklog.Begin(), std::move(Unsent), 0, EPOLLIN};
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = Id;
  if (epoll_ctl(FEpoll, EPOLL_CTL_ADD, viewer.Fd.Get(), &ev) != 0) return false;
  FViewers.emplace(Id, std::move(viewer));
  return true;
}

void TViewerStream::OnEvent(std::uint64_t Id, std::uint32_t Events) {
  const auto it = FViewers.find(Id);
  if (it == FViewers.end()) return;
  bool gone = (Events & (EPOLLERR | EPOLLHUP)) != 0;
  if (!gone && (Events & EPOLLIN)) {
    // A viewer has nothing more to say: what it sends is dropped, its close ends it.
    char sink[4096];
    const ssize_t n = recv(it->second.Fd.Get(), sink, sizeof(sink), 0);
    // A zero-byte read is an orderly close; EAGAIN, EWOULDBLOCK and EINTR leave the viewer in
    // place.
    gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  }
  if (gone || !Feed(it->second)) {
    Drop(Id);
    return;
  }
  Watch(Id, it->second, it->second.OutPos < it->second.Out.size() ? EPOLLIN | EPOLLOUT : EPOLLIN);
}

void TViewerStream::Pump() {
  std::vector<std::uint64_t> gone;
  for (auto& [id, viewer] : FViewers) {
    if (viewer.Interest & EPOLLOUT) continue;  // its socket is full: epoll tells us when not
    if (!Feed(viewer)) {
      gone.push_back(id);
      continue;
    }
    Watch(id, viewer, viewer.OutPos < viewer.Out.size() ? EPOLLIN | EPOLLOUT : EPOLLIN);
  }
  // Dropping after the loop keeps the map's iterators valid while it is being walked.
  for (const std::uint64_t id : gone) Drop(id);
}

bool TViewerStream::Feed(TViewer& Viewer) {
  for (;;) {
    if (Viewer.OutPos == Viewer.Out.size()) {
      Refill(Viewer);
      if (Viewer.Out.empty()) return true;
    }
    const ssize_t n = send(Viewer.Fd.Get(), Viewer.Out.data() + Viewer.OutPos,
                           Viewer.Out.size() - Viewer.OutPos, MSG_NOSIGNAL);
    if (n > 0) {
      Viewer.OutPos += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // Zero bytes sent or a hard error returns false; a full socket returns true, and the rest
      // stays in Out for a later turn.
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

void TViewerStream::Refill(TViewer& Viewer) {
  // A batch that grew large once (a huge message) is not kept for the viewer's life.
  if (Viewer.Out.capacity() > 4 * kBatchBytes) {
    std::string().swap(Viewer.Out);
  } else {
    Viewer.Out.clear();
  }
  Viewer.OutPos = 0;
  if (Viewer.Next < FBacklog.Begin()) {
    // For example, Next 10 with Begin 25 sends a missed frame carrying 15 and resumes at 25.
    AppendMissed(Viewer.Out, FBacklog.Begin() - Viewer.Next);
    Viewer.Next = FBacklog.Begin();
  }
  // The size check comes before each append, so a batch can exceed kBatchBytes by one message.
  while (Viewer.Next < FBacklog.End() && Viewer.Out.size() < kBatchBytes) {
    AppendFrame(Viewer.Out, protocol::kKindStreamMessage, FBacklog.At(Viewer.Next++));
  }
}

void TViewerStream::Watch(std::uint64_t Id, TViewer& Viewer, std::uint32_t Events) {
  if (Events == Viewer.Interest) return;
  epoll_event ev{};
  ev.events = Events;
  ev.data.u64 = Id;
  if (epoll_ctl(FEpoll, EPOLL_CTL_MOD, Viewer.Fd.Get(), &ev) == 0) Viewer.Interest = Events;
}

void TViewerStream::Drop(std::uint64_t Id) {
  const auto it = FViewers.find(Id);
  if (it == FViewers.end()) return;
  // Unregistering comes before erase, because erasing destroys the TUniqueFd and closes the
  // descriptor.
  epoll_ctl(FEpoll, EPOLL_CTL_DEL, it->second.Fd.Get(), nullptr);
  FViewers.erase(it);
}

}  // namespace quillmar::dispatcher
