// QMDispatcher: forwarding over UDP, one datagram per message.
//
// Each datagram holds one frame as the TCP transport writes it (kind code,
// length, the transport packet, zlib-compressed when asked), so a receiver
// reads it with the same frame decoder. Before the first message, and again
// every kRegisterEvery, a registration frame tells the receiver the
// destination text for our DispatchID (datagrams have no answer, so a
// receiver that starts late learns it from the next one). A message whose
// frame does not fit in one datagram is not sent: splitting would need a
// receiver that puts the pieces back together, which no receiver does. It is
// counted as lost like everything else that does not go out.
#pragma once

#include <chrono>
#include <string>

#include "QueuedOutlet.h"
#include "TcpForwarder.h"

namespace quillmar::dispatcher {

// The largest UDP payload over IPv4 (65535 - 8 - 20).
inline constexpr std::size_t kMaxDatagram = 65507;
inline constexpr std::chrono::seconds kRegisterEvery{10};

class TUdpForwarder final : public TQueuedOutlet {
 public:
  TUdpForwarder(TTcpForwardTarget Target, std::size_t Capacity, TReporter Report);
  ~TUdpForwarder() override;

 private:
  void Run() override;

  const TTcpForwardTarget FTarget;
};

}  // namespace quillmar::dispatcher
