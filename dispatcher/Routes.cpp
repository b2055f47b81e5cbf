#include "Routes.h"

#include <quillmar/QuillmarDestination.h>

#include <cctype>

#include "NetworkRoutes.h"

namespace quillmar::dispatcher {

namespace {

constexpr std::string_view kDefaultExtension = ".qlog.jsonl";

bool HasParentStep(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

bool HasExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

// The log-file member, if active, as a file path, a refusal or a note.
void RouteLogFile(const TLogFileDestination& file, const TPeerInfo& peer,
                  const TRoutePolicy& policy, TRoute& route, std::vector<std::string>& notes) {
  if (!file.Active()) return;
  if (!peer.Local && !policy.AllowRemoteFiles && !IsSameUserTcpPeer(peer)) {
    notes.push_back("File destination refused: registered over TCP by " + peer.Name +
                    ", which is not a program of this user on this machine"
                    " (--allow-remote-files permits it)");
    return;
  }
  std::string note;
  route.FilePath = ResolveLogFilePath(file.FilePath(), file.FileName(), note);
  if (!note.empty()) notes.push_back(std::move(note));
}

// Hides the value of every ProxyPassword option in verbatim destination text.
std::string MaskSecrets(std::string_view text) {
  static constexpr std::string_view kKey = "proxypassword=";
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    bool match = i + kKey.size() <= text.size();
    for (std::size_t k = 0; match && k < kKey.size(); ++k) {
      match = std::tolower(static_cast<unsigned char>(text[i + k])) == kKey[k];
    }
    if (!match) {
      out += text[i++];
      continue;
    }
    out.append(text.substr(i, kKey.size()));
    out += "***";
    i += kKey.size();
    while (i < text.size() && text[i] != ';' && text[i] != ']') ++i;
  }
  return out;
}

void NoteUndelivered(const TQuillmarDestination& dest, std::vector<std::string>& notes) {
  const TBaseDestination* others[] = {&dest.Alias()};
  for (const TBaseDestination* member : others) {
    if (member->Active()) {
      notes.push_back(member->DestName() + " destination not delivered (" +
                      member->AsDisplayString() + "): not supported by this dispatcher");
    }
  }
  if (!dest.Additional().empty()) {
    notes.push_back("further destinations not delivered: " + MaskSecrets(dest.Additional()));
  }
}

}  // namespace

std::string ResolveLogFilePath(std::string_view FilePath, std::string_view FileName,
                               std::string& Note) {
  std::string path = std::string(FilePath) + std::string(FileName);
  if (FileName.empty()) {
    Note = "File destination without a file name: not delivered";
    return {};
  }
  if (path.front() != '/' || HasParentStep(path)) {
    Note = "File destination refused: '" + path +
           "' is not an absolute path free of \"..\" (unknown path macros stay unexpanded)";
    return {};
  }
  if (!HasExtension(FileName)) {
    path += kDefaultExtension;
    Note = "File destination has no extension; writing JSON lines to " + path;
  }
  return path;
}

bool MakeRoute(std::string_view Destination, const TPeerInfo& Peer, const TRoutePolicy& Policy,
               TOutletTable& Outlets, TRoute& Route, std::vector<std::string>& Notes) {
  TQuillmarDestination dest;
  try {
    dest.SetAsString(Destination);
  } catch (const Exception& e) {
    Notes.push_back(std::string("destination refused: ") + e.what());
    return false;
  }
  Route = TRoute{};
  Route.Viewer = dest.Viewer().Active();
  RouteLogFile(dest.LogFile(), Peer, Policy, Route, Notes);
  RouteNetwork(dest, Policy, Outlets, Route, Notes);
  NoteUndelivered(dest, Notes);
  if (!Route.Viewer && Route.FilePath.empty() && Route.Outlets.empty()) Notes.push_back("messages are delivered nowhere");
  return true;
}

}  // namespace quillmar::dispatcher
