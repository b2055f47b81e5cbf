// QMDispatcher: a transport packet's fields read in place.
//
// Reads "<BOM>Name=Value|...<EOM>" exactly as TQuillmarMessage reads it
// (names in any ASCII case but "TimeStamp", quoted items with doubled quotes,
// the last of a repeated field winning, type and content codes sorted the
// same way), but leaves the texts where they are: the fields are views into
// the packet. Only a value that had doubled quotes is copied, undone, into
// the reader. A packet with a number that does not parse is refused whole.
//
// A sender's packets mostly end alike (process, thread, application,
// category) and often start alike (type, DispatchID): the reader keeps the
// last small packet it read whole and takes the items of a packet's head
// and tail that are the same text as they were found last time instead of
// reading them again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "MessageFields.h"

namespace quillmar::dispatcher {

class TPacketReader {
 public:
  // Fields gets the packet's fields; their views hold while Packet lives
  // and until the next Read. False when Packet is not a framed packet or a
  // numeric field does not parse.
  bool Read(std::string_view Packet, TMessageFields& Fields);

 private:
  // An item of the last packet, placed by its distance from the body's end.
  struct TItem {
    std::size_t Start;  // of the item
    std::size_t Value;  // of its value
    std::size_t Size;   // of its value
    std::int64_t Number;  // read from it
    std::uint8_t Field;
    bool InReader;  // its value had doubled quotes: it is not in the packet
  };

  static constexpr std::size_t kTextFields = 8;
  std::array<std::string, kTextFields> FUnquoted;  // per text field
  std::string FScratch;  // the item being unquoted
  std::string FLast;     // the body of the last packet read whole
  std::vector<TItem> FItems;  // its items, in order
  std::vector<TItem> FNext;   // those of the packet being read
  std::size_t FReplayable = 0;  // FItems from here on have their values in FLast
};

}  // namespace quillmar::dispatcher
