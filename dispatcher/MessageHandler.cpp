/*
 * Decides what becomes of each complete frame: HandleFrame decodes it on the loop, or passes it to
 * the worker when its packet outgrows the inline limit, and the worker's results come back through
 * Finish. Decoded fields first try DeliverLine, which serves a route made only of line or packet
 * outlets without building a message. Otherwise the fields are copied into the reused FFrame, and
 * Apply registers, unregisters or delivers it. Registrations live in FRoutes with their owning
 * link, and every change to FRoutes drops the cached FLineRoute.
 */
#include "MessageHandler.h"

#include <algorithm>

#include "TextFormat.h"

namespace quillmar::dispatcher {

namespace {

// Compressed frames whose packet grows past this go to the worker: inflating
// and parsing more on the loop would be felt by every other link.
constexpr std::size_t kInlinePacketBytes = 256 * 1024;

// Used as the prefix of every report about a registration, naming its DispatchID, application and
// peer.
std::string Describe(const TQuillmarMessage& msg, const TPeerInfo& peer) {
  return "registration " + msg.DispatchID() + " (" +
         (msg.AppName().empty() ? std::string("unnamed application") : msg.AppName()) + ", " +
         peer.Name + ")";
}

}  // namespace

TMessageHandler::TMessageHandler(TRoutePolicy Policy, const TDispatcherLimits& Limits,
                                 TConsoleWriter& Viewer, TConsoleWriter& Reports,
                                 TViewerBacklog& Backlog, bool ViewerColor)
    : FPolicy(Policy),
      FMaxPacket(Limits.MaxPayload),
      FMaxRegistrations(Limits.MaxRegistrationsPerLink),
      FViewer(Viewer),
      FReports(Reports),
      FBacklog(Backlog),
      FViewerColor(ViewerColor),
      FOutlets([this](std::string_view Text) { Report(Text); }),
      FWorker(Limits.MaxPayload, ViewerColor) {}

std::optional<std::int32_t> TMessageHandler::HandleFrame(std::int32_t Kind,
                                                         std::string_view Payload,
                                                         TLinkSession& Link) {
  // The decoder refuses packets above the smaller bound: with MaxPayload 16M the bound is 256K,
  // and a 1M packet goes to the worker; with MaxPayload 128K the bound is 128K, and a larger
  // packet is refused outright.
  const std::size_t limit = std::min(FMaxPacket, kInlinePacketBytes);
  TMessageFields fields;
  std::string_view packet;
  switch (FDecoder.Read(Kind, Payload, limit, fields, packet)) {
    case TDecodeResult::drOk:
      return Apply(fields, packet, Link);
    case TDecodeResult::drTooLarge:
      // Only when the inline bound is the stricter one is a worker still allowed to accept the
      // frame.
      if (limit < FMaxPacket) {
        // Payload is a view into the link's buffer, so the worker gets its own copy.
        HandleLargeFrame(Kind, std::string(Payload), Link);
        return std::nullopt;
      }
      // Too large even for MaxPayload, or undecodable (the default case): the reply is 0, refused.
      return 0;
    default:
      return 0;
  }
}

void TMessageHandler::HandleLargeFrame(std::int32_t Kind, std::string Payload,
                                       TLinkSession& Link) {
  FWorker.Submit({Link.Id, Kind, std::move(Payload)});
}

std::int32_t TMessageHandler::Finish(TDecodedFrame& Frame, TLinkSession& Link) {
  return Frame.Ok ? Apply(Frame, Link) : 0;
}

std::int32_t TMessageHandler::Apply(const TMessageFields& Fields, std::string_view Packet,
                                   TLinkSession& Link) {
  // Registrations always take the message path, because Register and Unregister need the full
  // TQuillmarMessage.
  const bool registration =
      Fields.MsgType == qmmRegisterDestination || Fields.MsgType == qmmUnregisterDestination;
  if (!registration && DeliverLine(Fields, Packet)) return 1;
  // FFrame is reused between frames, so ViewerText and JsonLine are emptied for Deliver to build
  // fresh rather than show the previous message's text.
  FFrame.Ok = true;
  CopyFields(Fields, FFrame.Msg);
  FFrame.Packet.assign(Packet);
  FFrame.ViewerText.clear();
  FFrame.JsonLine.clear();
  return Apply(FFrame, Link);
}

std::int32_t TMessageHandler::Apply(TDecodedFrame& Frame, TLinkSession& Link) {
  switch (Frame.Msg.MsgType()) {
    case qmmRegisterDestination:
      return Register(Frame.Msg, Link);
    case qmmUnregisterDestination:
      Unregister(Frame.Msg, Link);
      return 1;
    default:
      Deliver(Frame);
      return 1;
  }
}

std::int32_t TMessageHandler::Register(const TQuillmarMessage& Msg, TLinkSession& Link) {
  const std::string& id = Msg.DispatchID();
  // Re-registering an ID this link already holds replaces it without counting against the limit.
  // Only a new ID past the limit is refused.
  if (Link.Registered.count(id) == 0 && Link.Registered.size() >= FMaxRegistrations) {
    if (!Link.RefusalReported) {
      Report(Describe(Msg, Link.Peer) + ": refused, the link already has " +
             std::to_string(Link.Registered.size()) +
             " registrations (--max-registrations); further refusals on this link are not "
             "reported");
    }
    // Set after the first report, so a flood of refused registrations yields one report line per
    // link.
    Link.RefusalReported = true;
    return 0;
  }
  TRoute route;
  std::vector<std::string> notes;
  // Notes are reported even when the route is accepted, since MakeRoute may drop some members and
  // keep others.
  const bool ok = MakeRoute(Msg.MsgText(), Link.Peer, FPolicy, FOutlets, route, notes);
  for (const std::string& note : notes) Report(Describe(Msg, Link.Peer) + ": " + note);
  if (!ok) return 0;
  // Every change to FRoutes clears the cache, so DeliverLine never acts on a registration that has
  // been replaced or erased.
  FLineRoute = nullptr;
  // Overwrites any earlier registration of this ID, including another link's, and makes this link
  // the owner.
  FRoutes[id] = TRegistration{std::move(route), Link.Id};
  Link.Registered.insert(id);
  return 1;
}

// Only the link that registered may withdraw: no other sender can redirect
// someone else's messages to the viewer.
void TMessageHandler::Unregister(const TQuillmarMessage& Msg, TLinkSession& Link) {
  FLineRoute = nullptr;
  const auto it = FRoutes.find(Msg.DispatchID());
  if (it != FRoutes.end() && it->second.Owner == Link.Id) FRoutes.erase(it);
  // The ID leaves this link's set even when another link owns the registration, so the ID no
  // longer counts against this link's limit.
  Link.Registered.erase(Msg.DispatchID());
}

void TMessageHandler::EndLink(TLinkSession& Link) {
  FLineRoute = nullptr;
  for (const std::string& id : Link.Registered) {
    const auto it = FRoutes.find(id);
    // A newer link of the same sender may have registered it since.
    if (it != FRoutes.end() && it->second.Owner == Link.Id) FRoutes.erase(it);
  }
  Link.Registered.clear();
}

void TMessageHandler::Deliver(TDecodedFrame& Frame) {
  const auto it = FRoutes.find(Frame.Msg.DispatchID());
  // A DispatchID without a registration goes to the viewer.
  const bool viewer = it == FRoutes.end() || it->second.Route.Viewer;
  // Outlets first: the viewer's backlog takes the packet.
  if (it != FRoutes.end()) {
    for (const auto& outlet : it->second.Route.Outlets) {
      outlet->DeliverPrepared(Frame.Msg, Frame.Packet, Frame.JsonLine);
    }
  }
  for (const auto& collector : FCollectors) {
    collector->DeliverPrepared(Frame.Msg, Frame.Packet, Frame.JsonLine);
  }
  if (viewer) {
    Frame.Packet = FBacklog.Append(std::move(Frame.Packet));
    // Loop-decoded frames arrive with ViewerText cleared by Apply, so they take the FViewerLine
    // path below.
    if (!Frame.ViewerText.empty()) return ShowOnViewer(Frame.ViewerText);
    FViewerLine.clear();
    AppendViewerText(FViewerLine, Frame.Msg, FViewerColor);
    ShowOnViewer(FViewerLine);
  }
}

// A route of files and forwarders alone takes the JSON line, made straight
// from the packet, and the packet as it came: what most of a busy sender's
// messages need.
bool TMessageHandler::DeliverLine(const TMessageFields& Fields, std::string_view Packet) {
  // Collectors take every message through DeliverPrepared, which needs the built message, so their
  // presence disables the line path.
  if (!FCollectors.empty()) return false;
  // The cache is reused while the same DispatchID keeps arriving; a miss costs one hash lookup and
  // refreshes it.
  if (FLineRoute == nullptr || Fields.DispatchID != FLineID) {
    const auto it = FRoutes.find(Fields.DispatchID);
    if (it == FRoutes.end()) return false;
    FLineID.assign(Fields.DispatchID);
    FLineRoute = &it->second;
  }
  if (FLineRoute->Route.Viewer || FLineRoute->Route.Outlets.empty()) return false;
  const auto& outlets = FLineRoute->Route.Outlets;
  // A single outlet that wants the full message sends the frame down the message path.
  if (!std::all_of(outlets.begin(), outlets.end(),
                   [](const auto& o) { return o->TakesLineOnly() || o->TakesPacketOnly(); })) {
    return false;
  }
  FJsonLine.clear();
  for (const auto& outlet : outlets) {
    if (outlet->TakesPacketOnly()) {
      outlet->DeliverPacket(Packet, Fields.TimeStamp.Date);
      continue;
    }
    // The JSON line is built at most once per message, shared by every line outlet, and never
    // built when only packet outlets are present.
    if (FJsonLine.empty()) FJsonWriter.Append(FJsonLine, Fields);
    outlet->DeliverLine(FJsonLine);
  }
  return true;
}

void TMessageHandler::ShowOnViewer(std::string_view Text) {
  FViewer.Write(Text);
  // Reports only on the change from writing to failing; if the writer recovers and fails again,
  // the failure is reported again.
  if (FViewer.Failed() && !FViewerFailed) Report("cannot write to the viewer (standard output)");
  FViewerFailed = FViewer.Failed();
}

void TMessageHandler::AddCollector(std::shared_ptr<TOutlet> Collector) {
  if (Collector) FCollectors.push_back(std::move(Collector));
}

void TMessageHandler::Tick(TOutletClock::time_point Now) {
  // A busy loop turns far more often than outlets need.
  if (Now < FNextTick) return;
  // With Now at t, further calls before t+20ms return at once. The zero initial FNextTick lets the
  // first call through.
  FNextTick = Now + std::chrono::milliseconds(20);
  FOutlets.Tick(Now);
  for (const auto& collector : FCollectors) collector->Tick(Now);
}

void TMessageHandler::Report(std::string_view Text) {
  // Reports quote peers' texts; keep them from driving the terminal.
  std::string line = "QMDispatcher: ";
  line += DisplayText(Text);
  line += '\n';
  FReports.Write(std::move(line));
}

}  // namespace quillmar::dispatcher
