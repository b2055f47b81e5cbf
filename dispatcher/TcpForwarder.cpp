#include "TcpForwarder.h"

#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarTransports.h>

namespace quillmar::dispatcher {

namespace {

// The transport, able to tell whether the remote can be reached at all: a
// message that failed on a remote that accepts links was refused, or not
// answered, and waiting will not bring it through.
class TForwardConnection final : public TQuillmarTcpConnection {
 public:
  using TQuillmarTcpConnection::TQuillmarTcpConnection;
  bool Reachable() { return OpenLink() != 0; }
};

constexpr std::size_t kBatch = 64;

}  // namespace

TTcpForwarder::TTcpForwarder(TTcpForwardTarget Target, std::size_t Capacity, TReporter Report)
    : TQueuedOutlet("TCP to " + Target.Host + ":" + std::to_string(Target.Port), Capacity,
                    std::move(Report)),
      FTarget(std::move(Target)) {
  Start();
}

TTcpForwarder::~TTcpForwarder() { Stop(); }

void TTcpForwarder::Run() {
  TForwardConnection link(FTarget.Host, FTarget.Port);
  link.SetConnectTimeout(std::chrono::milliseconds(1000));
  link.SetReplyTimeout(std::chrono::milliseconds(2000));
  link.SetMessageFormat(FTarget.Compressed ? mfCompressed : mfDefault);
  TQuillmarDestination remote;
  remote.SetAsString(FTarget.RemoteDestination);  // checked when the route was made
  std::string dispatchID;
  TDateTime dispatchIDDate{};
  const TQuillmarSender sender{"", remote, dispatchID, dispatchIDDate};
  TBackoff backoff;
  bool down = false;
  std::vector<TQuillmarMessage> batch;
  while (Next(batch, kBatch)) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      for (;;) {
        if (link.SendQuillmarMessage(sender, batch[i]) != 0) {
          if (down) Note("reached again; forwarding what waited");
          down = false;
          backoff.Reset();
          break;
        }
        if (link.Reachable()) {
          CountLost(1, "refused or not answered by the remote");
          break;
        }
        if (!down) Note("cannot connect; messages wait in the queue while we try again");
        down = true;
        if (!Pause(backoff.Next())) {
          CountLost(batch.size() - i, "remote not reachable when the outlet closed");
          return;
        }
      }
    }
    batch.clear();
  }
}

}  // namespace quillmar::dispatcher
