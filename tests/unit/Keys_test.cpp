/*
 * Checks the key-name table, the text of shift states and the combined key text, all as free
 * functions with no logger involved. KeyName is probed at chosen codes and then over every 16-bit
 * code to pin the total number of named keys. ShiftStateToText is checked for flag order and for
 * ignoring spare storage bits. KeyToText is checked as name, hex code and shift text together,
 * including mouse buttons turned into key codes.
 */
#include <quillmar/rtl/Keys.h>

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// Named codes are checked at the ends of their runs and unnamed ones in the gaps; the count over
// every code then catches any name added or lost anywhere.
TEST(Keys, NameTable) {
  struct Row {
    std::uint16_t key;
    const char* name;
  };
  const Row rows[] = {
      {1, "VK_LBUTTON"},   {13, "VK_RETURN"},  {21, "VK_KANA or VK_HANGUL"},
      {25, "VK_HANJA or VK_KANJI"},            {48, "VK_0"},          {57, "VK_9"},
      {65, "VK_A"},        {90, "VK_Z"},       {96, "VK_NUMPAD0"},    {105, "VK_NUMPAD9"},
      {112, "VK_F1"},      {135, "VK_F24"},    {144, "VK_NUMLOCK"},   {229, "VK_PROCESSKEY"},
      {254, "VK_OEM_CLEAR"},
      // Unnamed: zero, gaps, left/right shift and control, extra mouse
      // buttons, punctuation, beyond the table.
      {0, ""},   {5, ""},   {6, ""},   {7, ""},   {22, ""},  {58, ""},  {64, ""},
      {94, ""},  {95, ""},  {136, ""}, {160, ""}, {163, ""}, {186, ""}, {255, ""},
      {256, ""}, {0xFFFF, ""},
  };
  // The code is printed so a failing row can be told apart.
  for (const Row& r : rows) EXPECT_EQ(KeyName(r.key), r.name) << r.key;

  int named = 0;
  // An int counter, because a 16-bit one would wrap after 0xFFFF and never end the loop.
  for (int key = 0; key <= 0xFFFF; ++key) {
    named += KeyName(static_cast<std::uint16_t>(key)).empty() ? 0 : 1;
  }
  // Every name lies in 1 to 254, so the count also shows that nothing above 254 has a name.
  EXPECT_EQ(named, 131);
}

TEST(Keys, ShiftStateText) {
  EXPECT_EQ(ShiftStateToText({}), "[]");
  EXPECT_EQ(ShiftStateToText({ssCtrl, ssShift}), "[ssShift, ssCtrl]");
  EXPECT_EQ(ShiftStateToText({ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch,
                              ssPen}),
            "[ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen]");
  // Storage bits above the nine flags are ignored.
  TShiftState shift{ssPen};
  // Guards the index below: nine flags need two bytes of storage.
  static_assert(TShiftState::Size == 2);
  // Sets every bit of the second byte except its lowest.
  shift.Data()[1] |= 0xFE;
  EXPECT_EQ(ShiftStateToText(shift), "[ssPen]");
  EXPECT_EQ(TypeInfo<TShiftState>()->Name, "TShiftState");
  EXPECT_EQ(ShiftFlagName(ssDouble), "ssDouble");
}

TEST(Keys, KeyText) {
  EXPECT_EQ(KeyToText(13, {ssShift}), "VK_RETURN ($000D, [ssShift])");
  EXPECT_EQ(KeyToText(65, {}), "VK_A ($0041, [])");
  // An unnamed key leaves the name empty, so the text begins with a space; the code is always four
  // upper-case hex digits, zero padded.
  EXPECT_EQ(KeyToText(0, {}), " ($0000, [])");
  EXPECT_EQ(KeyToText(160, {}), " ($00A0, [])");
  EXPECT_EQ(KeyToText(83, {ssShift, ssCtrl}), "VK_S ($0053, [ssShift, ssCtrl])");
  EXPECT_EQ(KeyToText(0xABCD, {}), " ($ABCD, [])");
  // The middle button turns into key code 4, and so prints as VK_MBUTTON.
  EXPECT_EQ(KeyToText(MouseButtonToKey(mbMiddle), {ssDouble}), "VK_MBUTTON ($0004, [ssDouble])");
  EXPECT_EQ(MouseButtonToKey(mbLeft), 1);
  EXPECT_EQ(MouseButtonToKey(mbRight), 2);
}

}  // namespace
}  // namespace quillmar
