#include "FrameDecoder.h"

#include <quillmar/QuillmarProtocol.h>
#include <quillmar/rtl/Exceptions.h>

#include <cctype>

namespace quillmar::dispatcher {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i]))) {
      return false;
    }
  }
  return true;
}

// Senders always frame the packet; anything else is not a message.
bool IsFramedPacket(std::string_view packet) {
  return packet.size() >= 10 && packet.substr(0, 5) == "<BOM>" &&
         EndsWithIgnoringCase(packet, "<EOM>");
}

bool Parse(std::string_view packet, TQuillmarMessage& msg) {
  if (!IsFramedPacket(packet)) return false;
  try {
    msg.SetAsTransportPacket(packet);
  } catch (const Exception&) {
    return false;  // a numeric field that does not parse
  }
  return true;
}

}  // namespace

TDecodeResult TFrameDecoder::Decode(std::int32_t Kind, std::string_view Payload, std::size_t Limit,
                                    TQuillmarMessage& Msg, std::string* Packet) {
  if (Kind == protocol::kKindPlain) {
    if (!Parse(Payload, Msg)) return TDecodeResult::drRejected;
    if (Packet) Packet->assign(Payload);
    return TDecodeResult::drOk;
  }
  if (Kind != protocol::kKindCompressed) return TDecodeResult::drRejected;
  const TInflateResult inflated = FInflater.Inflate(Payload, Limit, FInflated);
  if (inflated == TInflateResult::irTooLarge) return TDecodeResult::drTooLarge;
  const bool ok = inflated == TInflateResult::irOk && Parse(FInflated, Msg);
  if (ok && Packet) Packet->swap(FInflated);
  if (FInflated.capacity() > (1u << 20)) std::string().swap(FInflated);  // give big ones back
  return ok ? TDecodeResult::drOk : TDecodeResult::drRejected;
}

}  // namespace quillmar::dispatcher
