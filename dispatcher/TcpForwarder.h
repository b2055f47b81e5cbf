// QMDispatcher: forwarding to another dispatcher over TCP.
//
// The messages go out through the library's own TCP transport in its
// pipelined mode, under one DispatchID of ours registered at the remote with
// the destination text the registration asked for (RemoteDestinationDetails),
// so the remote delivers them as if a logger there had sent them. Our thread
// only encodes and queues; the transport's writer sends in batches and reads
// the replies behind. At most a window of messages is out unanswered, and
// those count against the queue's capacity. A remote that cannot be reached,
// or stops answering, is tried again with back-off while messages wait in
// the queue.
//
// Delivery is at least once: a link that fails takes its unanswered frames
// to the next link, so a remote that took a frame but whose reply was lost
// gets it twice. What never arrives is counted: the full queue's refusals,
// the remote's refusals (told by the transport once per burst of replies,
// so that count is a floor), and what is still unanswered when the outlet
// closes.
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
  const std::size_t FWindow;  // messages out unanswered at most
};

}  // namespace quillmar::dispatcher
