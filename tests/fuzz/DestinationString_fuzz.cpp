// Reads arbitrary text as a destination string, then checks that the string
// the set writes reads back into the same set and writes the same again.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/rtl/Exceptions.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"

namespace {

using quillmar::fuzz::Check;
using quillmar::TQuillmarDestination;

// Values are written as they are, without escapes, so a "[" left open in the
// input lands in a value and the written string reads back otherwise: only
// strings whose brackets pair up must survive the round trip.
bool BracketsPairUp(std::string_view Text) {
  int depth = 0;
  for (const char c : Text) {
    depth += c == '[' ? 1 : c == ']' ? -1 : 0;
    if (depth < 0) return false;
  }
  return depth == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TQuillmarDestination first;
  try {
    first.SetAsString(input);
  } catch (const quillmar::EQuillmarInvalidDestination&) {
    // What was read before the error stays; it must still write and read back.
  } catch (const quillmar::EConvertError&) {
  }
  std::string text;
  try {
    text = first.AsString();
  } catch (const quillmar::EQuillmarInvalidDestination&) {
    return 0;  // a log-file path with "$(" but no ")" reads but cannot be written
  }
  Check(first.DestinationCode() == quillmar::ComputeDestinationCode(text));

  if (!BracketsPairUp(input)) return 0;
  TQuillmarDestination second;
  second.SetAsString(text);  // our own output never fails to read
  Check(second.AsString() == text);
  Check(second.AsDisplayString() == first.AsDisplayString());
  Check(second.DestinationCode() == first.DestinationCode());
  return 0;
}
