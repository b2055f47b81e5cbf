// Reads arbitrary bytes as a packet both in place, the way QMDispatcher's
// loop reads them, and into a message, and checks that both agree: the same
// verdict, the same fields, the same JSON line.
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Exceptions.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "PacketReader.h"
#include "TextFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmar;
  using quillmar::fuzz::Check;
  const std::string packet = "<BOM>" + std::string(reinterpret_cast<const char*>(data), size) + "<EOM>";
  TQuillmarMessage expected;
  bool parses = true;
  try {
    expected.SetAsTransportPacket(packet);
  } catch (const EConvertError&) {
    parses = false;
  }
  dispatcher::TPacketReader reader;
  dispatcher::TMessageFields fields;
  Check(reader.Read(packet, fields) == parses);
  if (!parses) return 0;
  TQuillmarMessage read;
  dispatcher::CopyFields(fields, read);
  Check(read == expected);
  std::string line;
  dispatcher::AppendJsonLine(line, fields);
  Check(line == dispatcher::FormatJsonLine(expected));
  return 0;
}
