// Reads arbitrary bytes as a transport packet, then checks that what was
// read survives being written and read again.
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Exceptions.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"

namespace {

using quillmar::fuzz::Check;
using quillmar::TColor;
using quillmar::TQuillmarMessage;

// Colours whose low 24 bits equal the default are not written and so read
// back as the default; everything else must come back as it was.
TQuillmarMessage WithColoursAsWritten(TQuillmarMessage m) {
  if ((m.CategoryColor() & 0xFFFFFF) == 0xFFFFFF) m.SetCategoryColor(TColor(0x00FFFFFF));
  if ((m.CategoryFontColor() & 0xFFFFFF) == 0) m.SetCategoryFontColor(TColor(0));
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TQuillmarMessage first;
  try {
    first.SetAsTransportPacket(input);
  } catch (const quillmar::EConvertError&) {
    // Earlier items stay applied; the partial record must still round-trip.
  }
  const std::string packet = first.AsTransportPacket();
  TQuillmarMessage second;
  second.SetAsTransportPacket(packet);  // our own output never fails to read
  Check(second == WithColoursAsWritten(first));

  const std::string text = second.AsString();
  Check(packet == "<BOM>" + text + "<EOM>");
  TQuillmarMessage third;
  third.SetAsString(text);
  Check(third == second);
  Check(third.AsString() == text);
  return 0;
}
