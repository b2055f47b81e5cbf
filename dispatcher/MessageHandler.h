// QMDispatcher: what happens to one frame once it has arrived whole.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ConsoleWriter.h"
#include "FrameDecoder.h"
#include "FrameWorker.h"
#include "Limits.h"
#include "LinkSession.h"
#include "OutletTable.h"
#include "Routes.h"
#include "TextFormat.h"
#include "ViewerBacklog.h"

namespace quillmar::dispatcher {

// Receives complete frames from client links.
class TFrameSink {
 public:
  virtual ~TFrameSink() = default;
  // Handles one frame and returns the reply for it (non-zero when accepted),
  // or nothing when the frame went to the worker: the link then waits for
  // its reply.
  virtual std::optional<std::int32_t> HandleFrame(std::int32_t Kind, std::string_view Payload,
                                                  TLinkSession& Link) = 0;
  // A frame too big for the loop: always goes to the worker.
  virtual void HandleLargeFrame(std::int32_t Kind, std::string Payload, TLinkSession& Link) = 0;
};

// Unpacks and parses frames, keeps the registrations (DispatchID to route)
// and delivers messages: to the viewer when the DispatchID has no
// registration or its destination has the viewer, and to the outlets of its
// route. Viewer messages go both to standard output and, as
// packets, to the backlog that subscribed viewers read. ViewerColor colours
// the viewer's lines. Single-threaded but for its worker.
class TMessageHandler : public TFrameSink {
 public:
  TMessageHandler(TRoutePolicy Policy, const TDispatcherLimits& Limits, TConsoleWriter& Viewer,
                  TConsoleWriter& Reports, TViewerBacklog& Backlog, bool ViewerColor = false);

  std::optional<std::int32_t> HandleFrame(std::int32_t Kind, std::string_view Payload,
                                          TLinkSession& Link) override;
  void HandleLargeFrame(std::int32_t Kind, std::string Payload, TLinkSession& Link) override;

  // The worker's eventfd, readable while finished frames wait.
  int WorkerFd() const noexcept { return FWorker.NotifyFd(); }
  std::vector<TFrameWorker::TDone> TakeFinished() { return FWorker.TakeDone(); }
  // The reply for a frame the worker decoded on behalf of Link.
  std::int32_t Finish(TDecodedFrame& Frame, TLinkSession& Link);
  // Link has ended: its registrations end with it.
  void EndLink(TLinkSession& Link);
  void Report(std::string_view Text);

  // Outlet that also receives every message, whatever its route (a log
  // collector).
  void AddCollector(std::shared_ptr<TOutlet> Collector);
  // Lets outlets flush and retry; the loop calls it at least every
  // kOutletTick while HasOutlets().
  void Tick(TOutletClock::time_point Now);
  bool HasOutlets() const noexcept { return !FOutlets.Empty() || !FCollectors.empty(); }

 private:
  struct TRegistration {
    TRoute Route;
    std::uint64_t Owner;  // the link that made it
  };

  // Builds the message only when something wants more than a JSON line.
  std::int32_t Apply(const TMessageFields& Fields, std::string_view Packet, TLinkSession& Link);
  std::int32_t Apply(TDecodedFrame& Frame, TLinkSession& Link);
  bool DeliverLine(const TMessageFields& Fields, std::string_view Packet);
  std::int32_t Register(const TQuillmarMessage& Msg, TLinkSession& Link);
  void Unregister(const TQuillmarMessage& Msg, TLinkSession& Link);
  void Deliver(TDecodedFrame& Frame);
  void ShowOnViewer(std::string_view Text);

  TRoutePolicy FPolicy;
  std::size_t FMaxPacket;
  std::size_t FMaxRegistrations;
  TConsoleWriter& FViewer;
  TConsoleWriter& FReports;
  TViewerBacklog& FBacklog;
  bool FViewerColor;
  bool FViewerFailed = false;
  TFrameDecoder FDecoder;
  TDecodedFrame FFrame;  // reused for frames decoded on the loop
  std::string FJsonLine;  // reused for messages that only go to files
  TJsonLineWriter FJsonWriter;
  std::string FViewerLine;  // reused for the console view's lines
  TOutletTable FOutlets;  // before the routes that hold its outlets
  std::vector<std::shared_ptr<TOutlet>> FCollectors;
  TOutletClock::time_point FNextTick{};
  // Looked up by the DispatchID as read, in place, from the packet.
  struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view Name) const noexcept {
      return std::hash<std::string_view>{}(Name);
    }
  };
  std::unordered_map<std::string, TRegistration, TNameHash, std::equal_to<>> FRoutes;
  // What DeliverLine found last, until FRoutes changes: a busy sender's
  // DispatchID is hashed once, not for every message.
  std::string FLineID;
  const TRegistration* FLineRoute = nullptr;
  TFrameWorker FWorker;
};

}  // namespace quillmar::dispatcher
