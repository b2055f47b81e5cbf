// QMDispatcher: a transport packet's fields read in place.
//
// Reads "<BOM>Name=Value|...<EOM>" exactly as TQuillmarMessage reads it
// (names in any ASCII case but "TimeStamp", quoted items with doubled quotes,
// the last of a repeated field winning, type and content codes sorted the
// same way), but leaves the texts where they are: the fields are views into
// the packet. Only a value that had doubled quotes is copied, undone, into
// the reader. A packet with a number that does not parse is refused whole.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "MessageFields.h"

namespace quillmar::dispatcher {

class TPacketReader {
 public:
  // Fields gets the packet's fields; their views hold while Packet lives
  // and until the next Read. False when Packet is not a framed packet or a
  // numeric field does not parse.
  bool Read(std::string_view Packet, TMessageFields& Fields);

 private:
  static constexpr std::size_t kTextFields = 8;
  std::array<std::string, kTextFields> FUnquoted;  // per text field
  std::string FScratch;  // the item being unquoted
};

}  // namespace quillmar::dispatcher
