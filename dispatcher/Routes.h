// QMDispatcher: what a registered destination string means here.
//
// A logger registers its destination string under its DispatchID; the route
// made from it says where that DispatchID's messages go. This dispatcher
// delivers to the viewer, to log files and over the network (TCP, UDP,
// HTTP); the other kinds are accepted and reported once, when registered, as
// not delivered.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Outlet.h"
#include "Peers.h"

namespace quillmar::dispatcher {

struct TRoute {
  bool Viewer = false;
  std::string FilePath;            // "" when no file is written
  bool FileErrorReported = false;  // report a failing file once, not per message
  std::vector<std::shared_ptr<TOutlet>> Outlets;  // every other place the messages go
};

struct TRoutePolicy {
  bool AllowRemoteFiles = false;
  std::size_t ForwardQueue = 10000;  // messages each network outlet may hold
};

// Reads a destination string into Route. Notes receives one line per thing
// worth telling the operator (kinds not delivered, a file refused, the file
// name chosen). Returns false, with the reason in Notes, when the string does
// not read as a destination. Outlets the route needs come from Outlets.
bool MakeRoute(std::string_view Destination, const TPeerInfo& Peer, const TRoutePolicy& Policy,
               TOutletTable& Outlets, TRoute& Route, std::vector<std::string>& Notes);

// The file a File destination writes to, or "" with the reason in Note: the
// path must be absolute and free of ".." so that it cannot lead somewhere
// the sender did not spell out; a name without extension gets ".qlog.jsonl".
std::string ResolveLogFilePath(std::string_view FilePath, std::string_view FileName,
                               std::string& Note);

}  // namespace quillmar::dispatcher
