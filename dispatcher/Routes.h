// QMDispatcher: what a registered destination string means here.
//
// A logger registers its destination string under its DispatchID; the route
// made from it says where that DispatchID's messages go: the viewer, log
// files, other dispatchers (TCP), UDP receivers, HTTP endpoints. An Alias
// names a destination string of the configuration, which may name further
// aliases; items beyond the first of a kind are followed as well.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OutletTable.h"
#include "Peers.h"

namespace quillmar::dispatcher {

struct TRoute {
  bool Viewer = false;
  std::vector<std::shared_ptr<TOutlet>> Outlets;  // every other place the messages go
};

// Alias name, in lower case, to the destination string it stands for.
using TAliasTable = std::map<std::string, std::string>;

// Name as the alias table keys it: ASCII letters in lower case.
std::string AliasKey(std::string_view Name);

// How many aliases may lead through one another before the chain is refused.
inline constexpr std::size_t kMaxAliasDepth = 8;

struct TRoutePolicy {
  bool AllowRemoteFiles = false;
  TAliasTable Aliases;
  std::size_t ForwardQueue = 10000;  // messages each network outlet may hold
};

// Reads a destination string into Route. Notes receives one line per thing
// worth telling the operator (kinds not delivered, a file refused, the file
// name chosen). Returns false, with the reason in Notes, when the string does
// not read as a destination. Outlets the route needs come from Outlets.
bool MakeRoute(std::string_view Destination, const TPeerInfo& Peer, const TRoutePolicy& Policy,
               TOutletTable& Outlets, TRoute& Route, std::vector<std::string>& Notes);

// The file a File destination writes to, or "" with the reason in Note: a
// leading "$(Logs)" is expanded; the path must then be absolute and free of
// ".." so that it cannot lead somewhere the sender did not spell out; a name
// without extension gets ".qlog.jsonl".
std::string ResolveLogFilePath(std::string_view FilePath, std::string_view FileName,
                               std::string& Note);

}  // namespace quillmar::dispatcher
