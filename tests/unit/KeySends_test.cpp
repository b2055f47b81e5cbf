// Key and mouse reports against the whole message the recording dispatcher
// received.
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

using Call = std::function<void(TQuillmarLogger&)>;

// Type is the expected message type and Text the whole expected message text; the content is
// always checked as qmmText.
struct Case {
  const char* Name;
  Call Send;
  std::int32_t Type;
  std::string Text;
};

class KeySends : public test::SendFixture {};

TEST_F(KeySends, KeysAndButtons) {
  // All nine flags, given in their declared order.
  TShiftState everything{ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen};
  TShiftState altAndHighBits{ssAlt};
  // 0xFE leaves the lowest bit of the second byte as it was, so ssAlt is still the only flag set.
  altAndHighBits.Data()[1] |= 0xFE;  // bits 9 to 15 name no flag
  // Text is caption, " = ", key name, code as "$" plus four hex digits, then the flags; an unnamed
  // key leaves two spaces after "=". Flags come out in declared order, not the order given:
  // {ssRight, ssCtrl} prints "[ssCtrl, ssRight]". Forms without a type give qmmInfo, and "%" in
  // the caption is printed as it stands.
  const Case kCases[] = {
      {"letter", [](auto& l) { l.SendKey("Key", 65, {}); }, qmmInfo, "Key = VK_A ($0041, [])"},
      {"code 0 has no name", [](auto& l) { l.SendKey("Key", 0, {}); }, qmmInfo,
       "Key =  ($0000, [])"},
      {"left shift has no name", [](auto& l) { l.SendKey("Key", 160, {}); }, qmmInfo,
       "Key =  ($00A0, [])"},
      {"shift and ctrl", [](auto& l) { l.SendKey("Key", 83, {ssShift, ssCtrl}); }, qmmInfo,
       "Key = VK_S ($0053, [ssShift, ssCtrl])"},
      {"message type", [](auto& l) { l.SendKey(qmmWarning, "Enter", 13, {ssShift}); }, qmmWarning,
       "Enter = VK_RETURN ($000D, [ssShift])"},
      {"every flag, highest code", [&](auto& l) { l.SendKey("K", 0xFFFF, everything); }, qmmInfo,
       "K =  ($FFFF, [ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, "
       "ssPen])"},
      {"bits above the flags", [&](auto& l) { l.SendKey("K", 112, altAndHighBits); }, qmmInfo,
       "K = VK_F1 ($0070, [ssAlt])"},
      {"% in caption", [](auto& l) { l.SendKey("100%", 27, {}); }, qmmInfo,
       "100% = VK_ESCAPE ($001B, [])"},
      {"middle button", [](auto& l) { l.SendMouseButton("Mouse", mbMiddle, {ssDouble}); }, qmmInfo,
       "Mouse = VK_MBUTTON ($0004, [ssDouble])"},
      {"left button with type", [](auto& l) { l.SendMouseButton(qmmNote, "Mouse", mbLeft, {}); },
       qmmNote, "Mouse = VK_LBUTTON ($0001, [])"},
      {"right button", [](auto& l) { l.SendMouseButton("", mbRight, {ssRight, ssCtrl}); }, qmmInfo,
       " = VK_RBUTTON ($0002, [ssCtrl, ssRight])"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    ExpectMessage(c.Send, c.Type, qmmText, c.Text);
  }
}

// Both forms of each call, with and without a message type.
TEST_F(KeySends, DisabledSendsNothing) {
  const std::vector<Call> calls = {
      [](auto& l) { l.SendKey("K", 65, {}); },
      [](auto& l) { l.SendKey(qmmError, "K", 65, {}); },
      [](auto& l) { l.SendMouseButton("M", mbLeft, {}); },
      [](auto& l) { l.SendMouseButton(qmmError, "M", mbLeft, {}); },
  };
  ExpectNothingSentWhileDisabled(calls);
}

}  // namespace
}  // namespace quillmar
