// QMDispatcher: a message's fields as views, without a message to own them.
//
// A busy sender's messages mostly go to a file and nowhere else; all such a
// message needs is its JSON line, which can be written from views into the
// packet text as well as from a TQuillmarMessage. The loop reads packets into
// fields (PacketReader.h) and builds a message only for the places that
// want one.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <cstdint>
#include <string_view>

namespace quillmar::dispatcher {

// The defaults are those of a cleared TQuillmarMessage.
struct TMessageFields {
  std::int32_t MsgType = qmmInfo;
  std::int32_t MsgContent = qmmText;
  std::string_view DispatchID;
  std::string_view MsgText;
  std::string_view Details;
  TTimeStamp TimeStamp{};
  std::uint32_t ProcessID = 0;
  std::string_view ThreadName;
  std::string_view AppName;
  std::string_view ComputerName;
  std::string_view TypeName;
  std::string_view Category;
  TColor CategoryColor = TColor(0x00FFFFFF);
  TColor CategoryFontColor = TColor(0);
};

// Views into Msg, valid while Msg is unchanged.
TMessageFields FieldsOf(const TQuillmarMessage& Msg);

// Sets every field of Msg from Fields, so a reused message keeps nothing of
// the one before.
void CopyFields(const TMessageFields& Fields, TQuillmarMessage& Msg);

}  // namespace quillmar::dispatcher
