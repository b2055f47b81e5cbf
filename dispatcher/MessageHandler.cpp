#include "MessageHandler.h"

#include <quillmar/QuillmarProtocol.h>
#include <quillmar/rtl/Exceptions.h>

#include <cctype>
#include <vector>

#include "Outputs.h"
#include "TextFormat.h"

namespace quillmar::dispatcher {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i]))) {
      return false;
    }
  }
  return true;
}

// Senders always frame the packet; anything else is not a message.
bool IsFramedPacket(std::string_view packet) {
  return packet.size() >= 10 && packet.substr(0, 5) == "<BOM>" &&
         EndsWithIgnoringCase(packet, "<EOM>");
}

std::string Describe(const TQuillmarMessage& msg, const TPeerInfo& peer) {
  return "registration " + msg.DispatchID() + " (" +
         (msg.AppName().empty() ? std::string("unnamed application") : msg.AppName()) + ", " +
         peer.Name + ")";
}

}  // namespace

TMessageHandler::TMessageHandler(TRoutePolicy Policy, int ViewerFd, int ReportFd,
                                 bool ViewerColor)
    : FPolicy(Policy), FViewerFd(ViewerFd), FReportFd(ReportFd), FViewerColor(ViewerColor) {}

std::int32_t TMessageHandler::HandleFrame(std::int32_t Kind, std::string_view Payload,
                                          const TPeerInfo& Peer) {
  if (Kind == protocol::kKindPlain) return HandlePacket(Payload, Peer);
  if (Kind != protocol::kKindCompressed) return 0;
  const auto limit = static_cast<std::size_t>(protocol::kMaxPayload);
  if (FInflater.Inflate(Payload, limit, FInflated) != TInflateResult::irOk) return 0;
  const std::int32_t reply = HandlePacket(FInflated, Peer);
  if (FInflated.capacity() > (1u << 20)) std::string().swap(FInflated);  // give big ones back
  return reply;
}

std::int32_t TMessageHandler::HandlePacket(std::string_view Packet, const TPeerInfo& Peer) {
  if (!IsFramedPacket(Packet)) return 0;
  try {
    FMsg.SetAsTransportPacket(Packet);
  } catch (const Exception&) {
    return 0;  // a numeric field that does not parse
  }
  switch (FMsg.MsgType()) {
    case qmmRegisterDestination:
      return Register(FMsg, Peer);
    case qmmUnregisterDestination:
      FRoutes.erase(FMsg.DispatchID());
      return 1;
    default:
      Deliver(FMsg);
      return 1;
  }
}

std::int32_t TMessageHandler::Register(const TQuillmarMessage& Msg, const TPeerInfo& Peer) {
  const bool known = FRoutes.count(Msg.DispatchID()) != 0;
  if (!known && FRoutes.size() >= kMaxRegistrations) {
    Report(Describe(Msg, Peer) + ": refused, too many registrations");
    return 0;
  }
  TRoute route;
  std::vector<std::string> notes;
  const bool ok = MakeRoute(Msg.MsgText(), Peer, FPolicy, route, notes);
  for (const std::string& note : notes) Report(Describe(Msg, Peer) + ": " + note);
  if (!ok) return 0;
  FRoutes[Msg.DispatchID()] = std::move(route);
  return 1;
}

void TMessageHandler::Deliver(const TQuillmarMessage& Msg) {
  const auto it = FRoutes.find(Msg.DispatchID());
  if (it == FRoutes.end()) {
    ShowOnViewer(Msg);
    return;
  }
  if (it->second.Viewer) ShowOnViewer(Msg);
  if (!it->second.FilePath.empty()) WriteToFile(Msg, it->second);
}

void TMessageHandler::ShowOnViewer(const TQuillmarMessage& Msg) {
  const bool ok = WriteAll(FViewerFd, FormatViewerText(Msg, FViewerColor));
  if (!ok && !FViewerFailed) Report("cannot write to the viewer (standard output)");
  FViewerFailed = !ok;
}

void TMessageHandler::WriteToFile(const TQuillmarMessage& Msg, TRoute& Route) {
  std::string error;
  const bool ok = AppendToFile(Route.FilePath, FormatJsonLine(Msg), error);
  if (!ok && !Route.FileErrorReported) Report("File destination not delivered: " + error);
  Route.FileErrorReported = !ok;
}

void TMessageHandler::Report(std::string_view Text) {
  // Reports quote peers' texts; keep them from driving the terminal.
  std::string line = "QMDispatcher: ";
  line += DisplayText(Text);
  line += '\n';
  WriteAll(FReportFd, line);
}

}  // namespace quillmar::dispatcher
