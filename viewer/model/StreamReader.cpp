/*
 * Parses the viewer stream from bytes in whatever chunks they arrive. Feed appends each chunk to
 * FBuffer, and FPos marks the bytes already used. It first reads the subscribe reply, then as many
 * whole frames as have arrived, handing each to Frame, which adds to the caller's TOutput. A
 * partial reply or frame stays buffered for the next Feed; Reset starts over for a new connection.
 */
#include "StreamReader.h"

#include <quillmar/QuillmarProtocol.h>

namespace quillmar::viewer {

namespace {

std::int32_t Int32At(std::string_view Bytes) {
  return protocol::GetInt32(reinterpret_cast<const std::uint8_t*>(Bytes.data()));
}

}  // namespace

std::string TStreamReader::SubscribeFrame() {
  std::string frame(protocol::kHeaderSize + protocol::kSubscribeSize, '\0');
  auto* bytes = reinterpret_cast<std::uint8_t*>(frame.data());
  const protocol::Header h = protocol::MakeHeader(protocol::kKindSubscribe, protocol::kSubscribeSize);
  std::copy(h.begin(), h.end(), bytes);
  protocol::PutInt32(bytes + protocol::kHeaderSize, protocol::kStreamVersion);
  return frame;
}

void TStreamReader::Reset() {
  FState = TState::stReply;
  FBuffer.clear();
  FPos = 0;
}

void TStreamReader::Feed(std::string_view Bytes, TOutput& Out) {
  if (FState == TState::stRefused || FState == TState::stBroken) return;
  FBuffer.append(Bytes);
  for (;;) {
    const std::string_view rest = std::string_view(FBuffer).substr(FPos);
    if (FState == TState::stReply) {
      if (rest.size() < protocol::kReplySize) break;
      // A nonzero reply accepts the subscription. Zero refuses it, after which the loop stops here
      // and every later Feed returns at once.
      FState = Int32At(rest) != 0 ? TState::stFrames : TState::stRefused;
      FPos += protocol::kReplySize;
      continue;
    }
    if (FState != TState::stFrames || rest.size() < protocol::kHeaderSize) break;
    const std::int32_t kind = Int32At(rest);
    // The header holds the kind, then the payload length at byte offset 4.
    const std::int32_t length = Int32At(rest.substr(4));
    if ((kind != protocol::kKindStreamMessage && kind != protocol::kKindStreamMissed) ||
        length < 0 || length > protocol::kMaxPayload) {
      FState = TState::stBroken;
      break;
    }
    const auto size = static_cast<std::size_t>(length);
    if (rest.size() < protocol::kHeaderSize + size) break;
    Frame(kind, rest.substr(protocol::kHeaderSize, size), Out);
    FPos += protocol::kHeaderSize + size;
  }
  // Used bytes go once they are the bulk of the buffer: no copy per frame.
  if (FPos > 0 && FPos * 2 >= FBuffer.size()) {
    // For example, 600 used bytes of a 1000-byte buffer are dropped now; 300 of 1000 stay until
    // more are used.
    FBuffer.erase(0, FPos);
    FPos = 0;
  }
}

void TStreamReader::Frame(std::int32_t Kind, std::string_view Payload, TOutput& Out) {
  if (Kind == protocol::kKindStreamMissed) {
    // A missed frame carries one int32 count; other sizes or a count below one are ignored.
    if (Payload.size() == 4 && Int32At(Payload) > 0) {
      Out.Missed += static_cast<std::uint64_t>(Int32At(Payload));
    }
    return;
  }
  TQuillmarMessage msg;
  try {
    msg.SetAsTransportPacket(Payload);
  } catch (const std::exception&) {
    ++Out.Malformed;
    return;
  }
  Out.Messages.push_back(std::move(msg));
}

}  // namespace quillmar::viewer
