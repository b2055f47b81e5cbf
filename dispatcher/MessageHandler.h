// QMDispatcher: what happens to one frame once it has arrived whole.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Inflater.h"
#include "Peers.h"
#include "Routes.h"

namespace quillmar::dispatcher {

// Receives complete frames from client links.
class TFrameSink {
 public:
  virtual ~TFrameSink() = default;
  // Handles one frame and returns the reply for it: non-zero when accepted.
  virtual std::int32_t HandleFrame(std::int32_t Kind, std::string_view Payload,
                                   const TPeerInfo& Peer) = 0;
};

// Unpacks and parses frames, keeps the registrations (DispatchID to route)
// and delivers messages: to the viewer (ViewerFd) when the DispatchID has no
// registration or its destination has the viewer, and to the log file of its
// File destination. Reports go to ReportFd. ViewerColor colours the viewer's
// lines. Single-threaded.
class TMessageHandler : public TFrameSink {
 public:
  // At most this many DispatchIDs are registered at once; more are refused.
  static constexpr std::size_t kMaxRegistrations = 100000;

  TMessageHandler(TRoutePolicy Policy, int ViewerFd, int ReportFd, bool ViewerColor = false);

  std::int32_t HandleFrame(std::int32_t Kind, std::string_view Payload,
                           const TPeerInfo& Peer) override;

 private:
  std::int32_t HandlePacket(std::string_view Packet, const TPeerInfo& Peer);
  std::int32_t Register(const TQuillmarMessage& Msg, const TPeerInfo& Peer);
  void Deliver(const TQuillmarMessage& Msg);
  void ShowOnViewer(const TQuillmarMessage& Msg);
  void WriteToFile(const TQuillmarMessage& Msg, TRoute& Route);
  void Report(std::string_view Text);

  TRoutePolicy FPolicy;
  int FViewerFd;
  int FReportFd;
  bool FViewerColor;
  bool FViewerFailed = false;
  TInflater FInflater;
  std::string FInflated;
  TQuillmarMessage FMsg;
  std::unordered_map<std::string, TRoute> FRoutes;
};

}  // namespace quillmar::dispatcher
