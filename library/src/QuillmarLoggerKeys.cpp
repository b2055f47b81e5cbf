// Key and mouse reports: an input event as a string value, "Msg = key text".
#include <quillmar/QuillmarLogger.h>

#include <string>

namespace quillmar {

// The short form sends as qmmInfo through the typed overload, which checks SendAllowed again.
void TQuillmarLogger::SendKey(std::string_view Msg, std::uint16_t Key, const TShiftState& Shift) {
  if (!SendAllowed()) return;
  SendKey(qmmInfo, Msg, Key, Shift);
}

void TQuillmarLogger::SendKey(std::int32_t MsgType, std::string_view Msg, std::uint16_t Key,
                              const TShiftState& Shift) {
  if (!SendAllowed()) return;
  // KeyToText turns the key and shift state into the value, which SendStringValue sends after Msg.
  SendStringValue(MsgType, Msg, KeyToText(Key, Shift));
}

void TQuillmarLogger::SendMouseButton(std::string_view Msg, TMouseButton Button,
                                      const TShiftState& Shift) {
  if (!SendAllowed()) return;
  // Mouse buttons reuse the key path: MouseButtonToKey maps the button to a key code, so the
  // report carries a key text.
  SendKey(qmmInfo, Msg, MouseButtonToKey(Button), Shift);
}

void TQuillmarLogger::SendMouseButton(std::int32_t MsgType, std::string_view Msg,
                                      TMouseButton Button, const TShiftState& Shift) {
  if (!SendAllowed()) return;
  SendKey(MsgType, Msg, MouseButtonToKey(Button), Shift);
}

}  // namespace quillmar
