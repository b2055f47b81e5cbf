/*
 * Turns a client's destination string into a route: the shared outlets its messages go to, and
 * whether the viewer wants them. MakeRoute parses the string, and AddDestination walks its
 * members. It adds a log-file outlet from the shared table, follows configured aliases as further
 * destination strings, and recurses on the additional items. Members this dispatcher cannot serve,
 * refusals and parse errors become notes rather than failures. TRouting carries the state of one
 * walk, including the alias chain that stops loops.
 */
#include "Routes.h"

#include <quillmar/QuillmarDestination.h>

#include <algorithm>
#include <cctype>

#include "FileOutlet.h"
#include "LogFileNames.h"

namespace quillmar::dispatcher {

namespace {

constexpr std::string_view kDefaultExtension = ".qlog.jsonl";

bool HasParentStep(std::string_view path) {
  std::size_t start = 0;
  // The loop runs until start passes the size, so the last segment is checked too: "/a/../b" and
  // "/a/.." are caught, "/a..b" is not.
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
  // "x.log" has an extension; ".bashrc" (dot at 0) and "x." (nothing after the dot) do not.
  return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

// What one registration's route is being made from.
struct TRouting {
  const TPeerInfo& Peer;
  const TRoutePolicy& Policy;
  TOutletTable& Outlets;
  TRoute& Route;
  std::vector<std::string>& Notes;
  std::vector<std::string> Aliases;  // the chain of aliases being followed
};

void AddOutlet(std::shared_ptr<TOutlet> outlet, TRoute& route) {
  if (!outlet) return;
  // Outlets are compared by pointer, so a file reached twice, say directly and through an alias,
  // gets each message once.
  if (std::find(route.Outlets.begin(), route.Outlets.end(), outlet) == route.Outlets.end()) {
    route.Outlets.push_back(std::move(outlet));
  }
}

TLogFileSettings FileSettings(const TLogFileDestination& file, std::string path) {
  TLogFileSettings s;
  s.Path = std::move(path);
  // MaxSize is multiplied by 1024 to give bytes; zero or a negative value gives 0.
  s.MaxBytes = file.MaxSize() > 0 ? static_cast<std::uint64_t>(file.MaxSize()) * 1024 : 0;
  s.MaxParts = file.MaxParts();
  s.ByDate = file.LogByDate();
  if (!file.LogByDateFormat().empty()) s.DateFormat = file.LogByDateFormat();
  s.Compressed = file.Compressed();
  return s;
}

// The log-file member, if active, as an outlet, a refusal or a note. Two
// registrations of one file share its outlet; the first one's options hold.
void RouteLogFile(const TLogFileDestination& file, TRouting& r) {
  if (!file.Active()) return;
  // A TCP registration may name a file only when the policy permits it or the peer is a process of
  // this user on this machine; a local-socket registration always may.
  if (!r.Peer.Local && !r.Policy.AllowRemoteFiles && !IsSameUserTcpPeer(r.Peer)) {
    r.Notes.push_back("File destination refused: registered over TCP by " + r.Peer.Name +
                      ", which is not a program of this user on this machine"
                      " (--allow-remote-files permits it)");
    return;
  }
  std::string note;
  std::string path = ResolveLogFilePath(file.FilePath(), file.FileName(), note);
  if (!note.empty()) r.Notes.push_back(std::move(note));
  if (path.empty()) return;
  // The outlet is keyed by the resolved path, so registrations that resolve to the same file share
  // one outlet.
  AddOutlet(r.Outlets.Get("file:" + path,
                          [&](const TReporter& report) {
                            return std::make_shared<TFileOutlet>(FileSettings(file, path), report);
                          }),
            r.Route);
}

// Hides the value of every ProxyPassword option in verbatim destination text.
std::string MaskSecrets(std::string_view text) {
  static constexpr std::string_view kKey = "proxypassword=";
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    bool match = i + kKey.size() <= text.size();
    for (std::size_t k = 0; match && k < kKey.size(); ++k) {
      // The key is matched without regard to case, against the lower-case kKey.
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
  // The TCP, UDP and HTTP members are parsed but not delivered here; each active one becomes a
  // note.
  const TBaseDestination* others[] = {&dest.TCP(), &dest.UDP(), &dest.HTTP()};
  for (const TBaseDestination* member : others) {
    if (member->Active()) {
      notes.push_back(member->DestName() + " destination not delivered (" +
                      member->AsDisplayString() + "): not supported by this dispatcher");
    }
  }
}

void AddDestination(const TQuillmarDestination& dest, TRouting& r);

// Reads Text and adds what it names; a text that does not read is noted.
void AddDestinationText(std::string_view text, std::string_view what, TRouting& r) {
  TQuillmarDestination dest;
  try {
    dest.SetAsString(text);
  } catch (const Exception& e) {
    // The text is masked because an alias or additional item may carry a proxy password.
    r.Notes.push_back(std::string(what) + " not delivered (" + MaskSecrets(text) + "): " + e.what());
    return;
  }
  AddDestination(dest, r);
}

void RouteAlias(const TAliasDestination& alias, TRouting& r) {
  if (!alias.Active()) return;
  const std::string name = AliasKey(alias.Name());
  const auto it = r.Policy.Aliases.find(name);
  if (it == r.Policy.Aliases.end()) {
    r.Notes.push_back("Alias destination '" + alias.Name() +
                      "' not delivered: the configuration defines no such alias");
    return;
  }
  // A name already on the chain means a loop, and the depth limit also bounds chains of distinct
  // names; the note prints the chain as it was followed, e.g. "a -> b -> a".
  if (std::find(r.Aliases.begin(), r.Aliases.end(), name) != r.Aliases.end() ||
      r.Aliases.size() >= kMaxAliasDepth) {
    std::string chain;
    for (const std::string& step : r.Aliases) chain += step + " -> ";
    r.Notes.push_back("Alias destination '" + alias.Name() + "' not delivered: the aliases " +
                      chain + name + " lead in a circle or too deep");
    return;
  }
  // The name is pushed before recursing and popped after, so siblings at the same level do not see
  // each other's names.
  r.Aliases.push_back(name);
  AddDestinationText(it->second, "Alias '" + alias.Name() + "'", r);
  r.Aliases.pop_back();
}

void AddDestination(const TQuillmarDestination& dest, TRouting& r) {
  // Any member with an active viewer makes the whole route want the viewer; a nested destination
  // cannot clear it.
  r.Route.Viewer = r.Route.Viewer || dest.Viewer().Active();
  RouteLogFile(dest.LogFile(), r);
  RouteAlias(dest.Alias(), r);
  NoteUndelivered(dest, r.Notes);
  // Items beyond the first of a kind: a destination string of their own.
  if (!dest.Additional().empty()) AddDestinationText(dest.Additional(), "further destinations", r);
}

}  // namespace

std::string AliasKey(std::string_view Name) {
  std::string key(Name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::string ResolveLogFilePath(std::string_view FilePath, std::string_view FileName,
                               std::string& Note) {
  // FilePath and FileName are joined with no separator added between them.
  std::string path = ExpandLogsMacro(std::string(FilePath) + std::string(FileName));
  // When the path holds no '/', rfind gives npos and npos + 1 wraps to 0, so name is the whole
  // path.
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  if (FileName.empty()) {
    Note = "File destination without a file name: not delivered";
    return {};
  }
  // Only absolute paths without ".." steps are accepted, so a file cannot land relative to the
  // working directory or climb upward.
  if (path.front() != '/' || HasParentStep(path)) {
    Note = "File destination refused: '" + path +
           "' is not an absolute path free of \"..\" (unknown path macros stay unexpanded)";
    return {};
  }
  if (!HasExtension(name)) {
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
  // Route is cleared only after the string parses, so a refused string leaves the caller's
  // previous route in place.
  Route = TRoute{};
  TRouting routing{Peer, Policy, Outlets, Route, Notes, {}};
  AddDestination(dest, routing);
  // Returns true even when nothing receives messages; it returns false only when the string does
  // not parse.
  if (!Route.Viewer && Route.Outlets.empty()) Notes.push_back("messages are delivered nowhere");
  return true;
}

}  // namespace quillmar::dispatcher
