// Key and mouse reports: an input event as a string value, "Msg = key text".
#include <quillmar/QuillmarLogger.h>

namespace quillmar {

void TQuillmarLogger::SendKeyValue(std::int32_t MsgType, std::string_view Msg, std::uint16_t Key,
                                   const TShiftState& Shift) {
  SendStringValue(MsgType, Msg, KeyToText(Key, Shift));
}

}  // namespace quillmar
