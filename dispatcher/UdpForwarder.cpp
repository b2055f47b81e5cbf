/*
 * Forwards queued messages to a remote host as UDP datagrams, one frame per message. Run builds a
 * registration frame for a random DispatchID and connects a datagram socket, retrying with
 * backoff. It then stamps each message with that ID, frames it with FrameFor and sends it,
 * resending the registration whenever its interval has passed. Messages that cannot be framed, do
 * not fit or fail to send are counted as lost.
 */
#include "UdpForwarder.h"

#include <quillmar/QuillmarProtocol.h>
#include "RemoteSocket.h"
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <random>

namespace quillmar::dispatcher {

namespace {

std::string MakeDispatchID() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string id = "UDP-";
  // Each of the 16 hex digits takes the low four bits of one random draw, so the ID carries 64
  // random bits.
  for (int i = 0; i < 16; ++i) id += kHex[random() & 0xF];
  return id;
}

// The frame for one packet; empty when compression failed.
std::string FrameFor(const std::string& Packet, bool Compressed) {
  std::string payload;
  if (Compressed) {
    // compressBound gives the worst-case output size, so a single compress2 call always has room;
    // compress2 then writes the real length back into size, which the resize below keeps.
    uLongf size = compressBound(static_cast<uLong>(Packet.size()));
    payload.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(payload.data()), &size,
                  reinterpret_cast<const Bytef*>(Packet.data()), static_cast<uLong>(Packet.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
      return {};
    }
    payload.resize(size);
  }
  const std::string& body = Compressed ? payload : Packet;
  const auto header = protocol::MakeHeader(
      Compressed ? protocol::kKindCompressed : protocol::kKindPlain,
      static_cast<std::int32_t>(body.size()));
  std::string frame(reinterpret_cast<const char*>(header.data()), header.size());
  return frame + body;
}

}  // namespace

TUdpForwarder::TUdpForwarder(TTcpForwardTarget Target, std::size_t Capacity, TReporter Report)
    : TQueuedOutlet("UDP to " + Target.Host + ":" + std::to_string(Target.Port), Capacity,
                    std::move(Report)),
      FTarget(std::move(Target)) {
  Start();
}

TUdpForwarder::~TUdpForwarder() { Stop(); }

void TUdpForwarder::Run() {
  const std::string dispatchID = MakeDispatchID();
  TQuillmarMessage registration;
  registration.SetMsgType(qmmRegisterDestination);
  registration.SetDispatchID(dispatchID);
  registration.SetMsgText(FTarget.RemoteDestination);
  const std::string registerFrame =
      FrameFor(registration.AsTransportPacket(), FTarget.Compressed);
  detail::TUniqueFd fd;
  TBackoff backoff;
  // Starting at the clock's epoch makes the first message send the registration before it goes
  // out.
  auto registerDue = TClock::time_point{};
  std::vector<TQuillmarMessage> batch;
  while (Next(batch, 256)) {
    while (!fd.Valid()) {
      std::string error;
      fd = ConnectRemote(FTarget.Host, FTarget.Port, SOCK_DGRAM, std::chrono::seconds(2), error);
      if (fd.Valid()) break;
      Note(error + "; messages wait in the queue while we try again");
      // When Pause reports that the outlet is stopping, the batch already taken is counted lost
      // and the thread ends.
      if (!Pause(backoff.Next())) return CountLost(batch.size(), "host not resolved");
    }
    for (TQuillmarMessage& msg : batch) {
      if (TClock::now() >= registerDue) {
        send(fd.Get(), registerFrame.data(), registerFrame.size(), 0);
        registerDue = TClock::now() + kRegisterEvery;
      }
      msg.SetDispatchID(dispatchID);
      const std::string frame = FrameFor(msg.AsTransportPacket(), FTarget.Compressed);
      // An empty frame means compression failed; an uncompressed 70,000-byte packet, for example,
      // exceeds kMaxDatagram and is dropped rather than split.
      if (frame.empty() || frame.size() > kMaxDatagram) {
        CountLost(1, "larger than one datagram (" + std::to_string(kMaxDatagram) + " bytes)");
        continue;
      }
      // ECONNREFUSED tells of an earlier datagram that found no receiver.
      if (send(fd.Get(), frame.data(), frame.size(), 0) < 0) {
        CountLost(1, errno == ECONNREFUSED ? "no receiver listening" : "not sent");
      }
    }
    batch.clear();
  }
}

}  // namespace quillmar::dispatcher
