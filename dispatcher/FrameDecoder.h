// QMDispatcher: a frame's payload to a message.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Inflater.h"
#include "MessageFields.h"
#include "PacketReader.h"

namespace quillmar::dispatcher {

enum class TDecodeResult { drOk, drRejected, drTooLarge };

// Inflates (compressed frames) and parses a payload. drTooLarge: a
// compressed packet inflates past Limit (plain ones are bounded by their
// frame). Packet, when given, receives the packet text of a message that
// parsed. One per thread.
class TFrameDecoder {
 public:
  TDecodeResult Decode(std::int32_t Kind, std::string_view Payload, std::size_t Limit,
                       TQuillmarMessage& Msg, std::string* Packet = nullptr);
  // As Decode, into views: Fields and Packet look into Payload or into the
  // decoder, and hold until the next call.
  TDecodeResult Read(std::int32_t Kind, std::string_view Payload, std::size_t Limit,
                     TMessageFields& Fields, std::string_view& Packet);

 private:
  TInflater FInflater;
  std::string FInflated;
  TPacketReader FReader;
};

// A frame decoded off the loop, with the costly text forms made there too
// (only for messages that are delivered, not for registrations).
struct TDecodedFrame {
  bool Ok = false;
  TQuillmarMessage Msg;
  std::string ViewerText;
  std::string JsonLine;
  std::string Packet;  // as it came (inflated), for the viewer stream
};

}  // namespace quillmar::dispatcher
