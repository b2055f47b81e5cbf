// QMDispatcher: forwarding to another dispatcher over TCP.
//
// The messages go out through the library's own TCP transport, under one
// DispatchID of ours registered at the remote with the destination text the
// registration asked for (RemoteDestinationDetails), so the remote delivers
// them as if a logger there had sent them. A remote that cannot be reached
// is tried again with back-off while messages wait in the queue; a message
// the remote refuses or leaves unanswered is counted as lost, as is every
// message the full queue turns away.
#pragma once

#include <string>

#include "QueuedOutlet.h"

namespace quillmar::dispatcher {

struct TTcpForwardTarget {
  std::string Host;
  std::uint16_t Port = 0;
  std::string RemoteDestination;  // registered at the remote
  bool Compressed = false;
};

class TTcpForwarder final : public TQueuedOutlet {
 public:
  TTcpForwarder(TTcpForwardTarget Target, std::size_t Capacity, TReporter Report);
  ~TTcpForwarder() override;

 private:
  void Run() override;

  const TTcpForwardTarget FTarget;
};

}  // namespace quillmar::dispatcher
