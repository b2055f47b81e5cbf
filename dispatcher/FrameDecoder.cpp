/*
 * Read checks the frame kind, inflates compressed payloads into the reused FInflated buffer and
 * parses the packet into views. Decode wraps Read and copies those views into a message and, if
 * asked, a packet string that the caller owns.
 */
#include "FrameDecoder.h"

#include <quillmar/QuillmarProtocol.h>

namespace quillmar::dispatcher {

namespace {

constexpr std::size_t kKeptInflated = 1u << 20;

}  // namespace

TDecodeResult TFrameDecoder::Read(std::int32_t Kind, std::string_view Payload, std::size_t Limit,
                                  TMessageFields& Fields, std::string_view& Packet) {
  // A big packet's room is given back once nothing looks into it any more.
  if (FInflated.capacity() > kKeptInflated) std::string().swap(FInflated);
  if (Kind == protocol::kKindCompressed) {
    const TInflateResult inflated = FInflater.Inflate(Payload, Limit, FInflated);
    if (inflated == TInflateResult::irTooLarge) return TDecodeResult::drTooLarge;
    if (inflated != TInflateResult::irOk) return TDecodeResult::drRejected;
    Payload = FInflated;
  } else if (Kind != protocol::kKindPlain) {
    return TDecodeResult::drRejected;
  }
  // Senders always frame the packet; anything else is not a message.
  if (!FReader.Read(Payload, Fields)) return TDecodeResult::drRejected;
  // The packet views either the caller's Payload or FInflated.
  Packet = Payload;
  return TDecodeResult::drOk;
}

TDecodeResult TFrameDecoder::Decode(std::int32_t Kind, std::string_view Payload, std::size_t Limit,
                                    TQuillmarMessage& Msg, std::string* Packet) {
  TMessageFields fields;
  std::string_view packet;
  const TDecodeResult result = Read(Kind, Payload, Limit, fields, packet);
  if (result != TDecodeResult::drOk) return result;
  // Fields are copied before the swap below, because they may look into FInflated.
  CopyFields(fields, Msg);
  // Swapping hands the inflated text over without a copy, and FInflated takes the caller's former
  // buffer in exchange.
  if (Packet && packet.data() == FInflated.data()) {
    Packet->swap(FInflated);
  } else if (Packet) {
    Packet->assign(packet);
  }
  return result;
}

}  // namespace quillmar::dispatcher
