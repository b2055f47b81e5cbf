// A packet read the way TQuillmarMessage reads it: what the dispatcher's
// in-place reader is checked against.
#pragma once

#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Exceptions.h>

#include <optional>
#include <string>

namespace quillmar::test {

// The message Packet makes, or nothing where reading it raises.
inline std::optional<TQuillmarMessage> MessageOfPacket(const std::string& Packet) {
  TQuillmarMessage msg;
  try {
    msg.SetAsTransportPacket(Packet);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
  return msg;
}

}  // namespace quillmar::test
