// SendColor and SendColorARGB, checked on the message the dispatcher gets.
#include <quillmar/rtl/Colors.h>

#include <functional>
#include <string>
#include <span>
#include <vector>

#include "support/SendFixture.h"

namespace quillmar {
namespace {

// One row: label, call, expected message type, text, Details and TypeName. Content is always
// qmmColor.
struct Case {
  const char* Name;
  std::function<void(TQuillmarLogger&)> send;
  std::int32_t type;
  std::string text;
  std::string details;
  std::string typeName;
};

class ColorSends : public test::SendFixture {
 protected:
  // Takes a span, so each test's local array of rows can be passed directly.
  void ExpectRows(std::span<const Case> Cases) {
    for (const Case& c : Cases) {
      SCOPED_TRACE(c.Name);
      Forget();
      c.send(Logger());
      const TQuillmarMessage m = Sent();
      EXPECT_EQ(m.MsgType(), c.type);
      EXPECT_EQ(m.MsgContent(), qmmColor);
      EXPECT_EQ(m.MsgText(), c.text);
      EXPECT_EQ(m.Details(), c.details);
      EXPECT_EQ(m.TypeName(), c.typeName);
    }
  }
};

// Text reads "caption: name = RGB( r, g, b )", and Details lists each channel on its own line.
// Without an identifier, the name is "$" plus eight hex digits. Red is the low byte: 0x00123456
// gives 86, 52, 18.
TEST_F(ColorSends, TColorNamesTheValueAndSplitsItsRGB) {
  const Case kCases[] = {
      {"identifier", [](auto& l) { l.SendColor("Back", clRed); }, qmmInfo,
       "Back: clRed = RGB( 255, 0, 0 )", "255\r\n0\r\n0\r\n", "TColor"},
      {"no identifier", [](auto& l) { l.SendColor("Back", TColor(0x00123456)); }, qmmInfo,
       "Back: $00123456 = RGB( 86, 52, 18 )", "86\r\n52\r\n18\r\n", "TColor"},
      // Not system colours: the top byte is ignored for the channels.
      {"clNone", [](auto& l) { l.SendColor("Fill", clNone); }, qmmInfo,
       "Fill: clNone = RGB( 255, 255, 255 )", "255\r\n255\r\n255\r\n", "TColor"},
      {"clDefault", [](auto& l) { l.SendColor("Fill", clDefault); }, qmmInfo,
       "Fill: clDefault = RGB( 0, 0, 0 )", "0\r\n0\r\n0\r\n", "TColor"},
      {"message type", [](auto& l) { l.SendColor(qmmWarning, "Back", clWhite); }, qmmWarning,
       "Back: clWhite = RGB( 255, 255, 255 )", "255\r\n255\r\n255\r\n", "TColor"},
      {"empty caption", [](auto& l) { l.SendColor("", clLime); }, qmmInfo,
       ": clLime = RGB( 0, 255, 0 )", "0\r\n255\r\n0\r\n", "TColor"},
  };
  ExpectRows(kCases);
}

// Red is the low byte, so element 15 gives RGB(15, 30, 45).
std::uint32_t FakeSysColors(int Index) noexcept {
  // Element n shows as RGB(n, 2n, 3n), so a test can see which one was read.
  return static_cast<std::uint32_t>(Index) | static_cast<std::uint32_t>(2 * Index) << 8 |
         static_cast<std::uint32_t>(3 * Index) << 16;
}

// Restore resets the source when the scope exits by any path, so the fake does not leak into later
// tests.
TEST_F(ColorSends, SystemColoursShowTheCurrentColourOfTheirElement) {
  struct Restore {
    ~Restore() { SetSysColorSource(nullptr); }
  } restore;
  SetSysColorSource(&FakeSysColors);
  const Case kCases[] = {
      {"clBtnFace", [](auto& l) { l.SendColor("Face", clBtnFace); }, qmmInfo,
       "Face: clBtnFace = RGB( 15, 30, 45 )", "15\r\n30\r\n45\r\n", "TColor"},
      {"no identifier", [](auto& l) { l.SendColor("Elem", TColor(0xFF000019)); }, qmmInfo,
       "Elem: $FF000019 = RGB( 25, 50, 75 )", "25\r\n50\r\n75\r\n", "TColor"},
  };
  ExpectRows(kCases);
  // Removed early so the last check below sees the fixed palette.
  SetSysColorSource(nullptr);

  // The fixed palette stands in when no toolkit supplies colours.
  Forget();
  Logger().SendColor("Face", clBtnFace);
  EXPECT_EQ(Sent().MsgText(), "Face: clBtnFace = RGB( 240, 240, 240 )");
}

// Alpha is the top byte and red sits above green and blue: 0x80FF0000 is red 255 with alpha 128.
// Text gains "  Alpha( n )" and Details a fourth line. An unnamed triple shows as "#RRGGBB", and
// names keep the table's letter case.
TEST_F(ColorSends, ARGBNamesTheTripleByItsWebName) {
  const Case kCases[] = {
      {"web name", [](auto& l) { l.SendColorARGB("Pen", 0x80FF0000u); }, qmmInfo,
       "Pen: clWebRed = RGB( 255, 0, 0 )  Alpha( 128 )", "255\r\n0\r\n0\r\n128\r\n", "ARGB_Color"},
      // The TColor clRed read as ARGB is blue, fully transparent.
      {"clRed as ARGB", [](auto& l) { l.SendColorARGB("Pen", 0x000000FFu); }, qmmInfo,
       "Pen: clWebBlue = RGB( 0, 0, 255 )  Alpha( 0 )", "0\r\n0\r\n255\r\n0\r\n", "ARGB_Color"},
      {"no web name", [](auto& l) { l.SendColorARGB("Pen", 0xFF123456u); }, qmmInfo,
       "Pen: #123456 = RGB( 18, 52, 86 )  Alpha( 255 )", "18\r\n52\r\n86\r\n255\r\n", "ARGB_Color"},
      {"letter case of names", [](auto& l) { l.SendColorARGB("Pen", 0xFFF5FFFAu); }, qmmInfo,
       "Pen: clWebMintcream = RGB( 245, 255, 250 )  Alpha( 255 )", "245\r\n255\r\n250\r\n255\r\n",
       "ARGB_Color"},
      {"message type", [](auto& l) { l.SendColorARGB(qmmNote, "Pen", 0x01006400u); }, qmmNote,
       "Pen: clWebDarkgreen = RGB( 0, 100, 0 )  Alpha( 1 )", "0\r\n100\r\n0\r\n1\r\n",
       "ARGB_Color"},
  };
  ExpectRows(kCases);
}

// Same pattern as before: logger off with the manager on, then the reverse, and then one enabled
// send proves the path works.
TEST_F(ColorSends, NothingIsSentWhenTheLoggerOrTheManagerIsOff) {
  for (const bool loggerOn : {false, true}) {
    Logger().SetEnabled(loggerOn);
    QuillmarManager->SetEnabled(!loggerOn);
    Logger().SendColor("Back", clRed);
    Logger().SendColor(qmmNote, "Back", clBtnFace);
    Logger().SendColorARGB("Pen", 0x80FF0000u);
    Logger().SendColorARGB(qmmNote, "Pen", 0u);
  }
  QuillmarManager->SetEnabled(true);
  EXPECT_TRUE(SentMessages().empty());

  Logger().SetEnabled(true);
  Logger().SendColor("Back", clRed);
  EXPECT_EQ(SentMessages().size(), 1u);
}

}  // namespace
}  // namespace quillmar
