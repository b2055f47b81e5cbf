// Reads arbitrary bytes as a packet both in place, the way QMDispatcher's
// loop reads them, and into a message, and checks that both agree: the same
// verdict, the same fields, the same JSON line. One reader reads the input,
// a tail of it and the input again, so that what it keeps of the packet
// before is tried on packets that end alike.
#include <quillmar/QuillmarMessage.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "PacketReader.h"
#include "TextFormat.h"
#include "support/PacketAsMessage.h"

namespace {

using namespace quillmar;

void ReadAsAMessage(dispatcher::TPacketReader& reader, const std::string& packet) {
  using quillmar::fuzz::Check;
  const std::optional<TQuillmarMessage> expected = test::MessageOfPacket(packet);
  dispatcher::TMessageFields fields;
  Check(reader.Read(packet, fields) == expected.has_value());
  if (!expected) return;
  TQuillmarMessage read;
  dispatcher::CopyFields(fields, read);
  Check(read == *expected);
  std::string line;
  dispatcher::AppendJsonLine(line, fields);
  Check(line == dispatcher::FormatJsonLine(*expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size == 0 ? 0 : data[0] % size;
  dispatcher::TPacketReader reader;
  ReadAsAMessage(reader, "<BOM>" + body + "<EOM>");
  ReadAsAMessage(reader, "<BOM>" + body.substr(cut) + "<EOM>");
  ReadAsAMessage(reader, "<BOM>" + body + "<EOM>");
  return 0;
}
