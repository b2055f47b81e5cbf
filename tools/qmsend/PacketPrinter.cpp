/*
 * Prints each message's transport packet followed by a newline to FOut and flushes, without
 * printing destination registrations and withdrawals. Both paths report 1.
 */
#include "PacketPrinter.h"

namespace quillmar::qmsend {

std::int32_t TPacketPrinter::TransmitMessage(const TQuillmarMessage& Msg) {
  if (Msg.MsgType() == qmmRegisterDestination || Msg.MsgType() == qmmUnregisterDestination) {
    return 1;
  }
  const std::string packet = Msg.AsTransportPacket() + "\n";
  std::fwrite(packet.data(), 1, packet.size(), FOut);
  std::fflush(FOut);
  return 1;
}

}  // namespace quillmar::qmsend
