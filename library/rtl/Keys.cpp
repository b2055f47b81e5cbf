/*
 * Maps virtual-key codes, shift flags and mouse buttons to their names and builds display text.
 * KeyName does a binary search in a code table whose size and sort order are checked at compile
 * time. ShiftStateToText lists the set flags in table order. KeyToText joins the key name, a
 * four-digit hex code and the shift text, for example "VK_RETURN ($000D, [ssShift])".
 */
#include <quillmar/rtl/Keys.h>

#include <algorithm>
#include <iterator>

namespace quillmar {
namespace {

struct KeyEntry {
  std::uint16_t Code;
  std::string_view Name;
};

// Every named virtual key, by code. Codes not listed have no name.
constexpr KeyEntry kKeyNames[] = {
    {1, "VK_LBUTTON"}, {2, "VK_RBUTTON"}, {3, "VK_CANCEL"}, {4, "VK_MBUTTON"}, {8, "VK_BACK"},
    {9, "VK_TAB"}, {12, "VK_CLEAR"}, {13, "VK_RETURN"}, {16, "VK_SHIFT"}, {17, "VK_CONTROL"},
    {18, "VK_MENU"}, {19, "VK_PAUSE"}, {20, "VK_CAPITAL"}, {21, "VK_KANA or VK_HANGUL"},
    {23, "VK_JUNJA"}, {24, "VK_FINAL"}, {25, "VK_HANJA or VK_KANJI"}, {27, "VK_ESCAPE"},
    {28, "VK_CONVERT"}, {29, "VK_NONCONVERT"}, {30, "VK_ACCEPT"}, {31, "VK_MODECHANGE"},
    {32, "VK_SPACE"}, {33, "VK_PRIOR"}, {34, "VK_NEXT"}, {35, "VK_END"}, {36, "VK_HOME"},
    {37, "VK_LEFT"}, {38, "VK_UP"}, {39, "VK_RIGHT"}, {40, "VK_DOWN"}, {41, "VK_SELECT"},
    {42, "VK_PRINT"}, {43, "VK_EXECUTE"}, {44, "VK_SNAPSHOT"}, {45, "VK_INSERT"}, {46, "VK_DELETE"},
    {47, "VK_HELP"}, {48, "VK_0"}, {49, "VK_1"}, {50, "VK_2"}, {51, "VK_3"}, {52, "VK_4"},
    {53, "VK_5"}, {54, "VK_6"}, {55, "VK_7"}, {56, "VK_8"}, {57, "VK_9"}, {65, "VK_A"},
    {66, "VK_B"}, {67, "VK_C"}, {68, "VK_D"}, {69, "VK_E"}, {70, "VK_F"}, {71, "VK_G"},
    {72, "VK_H"}, {73, "VK_I"}, {74, "VK_J"}, {75, "VK_K"}, {76, "VK_L"}, {77, "VK_M"},
    {78, "VK_N"}, {79, "VK_O"}, {80, "VK_P"}, {81, "VK_Q"}, {82, "VK_R"}, {83, "VK_S"},
    {84, "VK_T"}, {85, "VK_U"}, {86, "VK_V"}, {87, "VK_W"}, {88, "VK_X"}, {89, "VK_Y"},
    {90, "VK_Z"}, {91, "VK_LWIN"}, {92, "VK_RWIN"}, {93, "VK_APPS"}, {96, "VK_NUMPAD0"},
    {97, "VK_NUMPAD1"}, {98, "VK_NUMPAD2"}, {99, "VK_NUMPAD3"}, {100, "VK_NUMPAD4"},
    {101, "VK_NUMPAD5"}, {102, "VK_NUMPAD6"}, {103, "VK_NUMPAD7"}, {104, "VK_NUMPAD8"},
    {105, "VK_NUMPAD9"}, {106, "VK_MULTIPLY"}, {107, "VK_ADD"}, {108, "VK_SEPARATOR"},
    {109, "VK_SUBTRACT"}, {110, "VK_DECIMAL"}, {111, "VK_DIVIDE"}, {112, "VK_F1"}, {113, "VK_F2"},
    {114, "VK_F3"}, {115, "VK_F4"}, {116, "VK_F5"}, {117, "VK_F6"}, {118, "VK_F7"}, {119, "VK_F8"},
    {120, "VK_F9"}, {121, "VK_F10"}, {122, "VK_F11"}, {123, "VK_F12"}, {124, "VK_F13"},
    {125, "VK_F14"}, {126, "VK_F15"}, {127, "VK_F16"}, {128, "VK_F17"}, {129, "VK_F18"},
    {130, "VK_F19"}, {131, "VK_F20"}, {132, "VK_F21"}, {133, "VK_F22"}, {134, "VK_F23"},
    {135, "VK_F24"}, {144, "VK_NUMLOCK"}, {145, "VK_SCROLL"}, {164, "VK_LMENU"}, {165, "VK_RMENU"},
    {229, "VK_PROCESSKEY"}, {246, "VK_ATTN"}, {247, "VK_CRSEL"}, {248, "VK_EXSEL"},
    {249, "VK_EREOF"}, {250, "VK_PLAY"}, {251, "VK_ZOOM"}, {252, "VK_NONAME"}, {253, "VK_PA1"},
    {254, "VK_OEM_CLEAR"},
};
// KeyName's lower_bound depends on this sort order. Adding an entry means updating the count and
// keeping the codes ascending.
static_assert(std::size(kKeyNames) == 131);
static_assert(std::is_sorted(std::begin(kKeyNames), std::end(kKeyNames),
                             [](const KeyEntry& a, const KeyEntry& b) { return a.Code < b.Code; }));

// Indexed by TShiftFlag value; this order is also the order in ShiftStateToText's output.
constexpr std::string_view kShiftNames[] = {"ssShift", "ssAlt",    "ssCtrl",  "ssLeft", "ssRight",
                                            "ssMiddle", "ssDouble", "ssTouch", "ssPen"};

// Indexed by TMouseButton value in MouseButtonToKey.
constexpr std::uint16_t kMouseButtonKeys[] = {1, 2, 4};  // mbLeft, mbRight, mbMiddle

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// lower_bound finds the first entry with code ≥ Key. Without an exact match the result is an empty
// view: code 10 has no name.
std::string_view KeyName(std::uint16_t Key) noexcept {
  const auto* it = std::lower_bound(std::begin(kKeyNames), std::end(kKeyNames), Key,
                                    [](const KeyEntry& e, std::uint16_t k) { return e.Code < k; });
  return (it != std::end(kKeyNames) && it->Code == Key) ? it->Name : std::string_view();
}

std::string_view ShiftFlagName(TShiftFlag Flag) noexcept {
  // A flag value past the table gives an empty name.
  const auto i = static_cast<std::size_t>(Flag);
  return i < std::size(kShiftNames) ? kShiftNames[i] : std::string_view();
}

// Only the nine named flags are tested. {ssShift, ssCtrl} gives "[ssShift, ssCtrl]", and an empty
// set gives "[]".
std::string ShiftStateToText(const TShiftState& Shift) {
  std::string text = "[";
  bool first = true;
  for (std::size_t i = 0; i < std::size(kShiftNames); ++i) {
    if (!Shift.Contains(static_cast<TShiftFlag>(i))) continue;
    if (!first) text.append(", ");
    text.append(kShiftNames[i]);
    first = false;
  }
  text.push_back(']');
  return text;
}

std::uint16_t MouseButtonToKey(TMouseButton Button) noexcept {
  const auto i = static_cast<std::size_t>(Button);
  // A button past the table maps to key 0.
  return i < std::size(kMouseButtonKeys) ? kMouseButtonKeys[i] : 0;
}

// An unnamed key leaves the name empty: key 10 with no shift gives " ($000A, [])".
std::string KeyToText(std::uint16_t Key, const TShiftState& Shift) {
  std::string text(KeyName(Key));
  text.append(" ($");
  // Shifts of 12, 8, 4 and 0 always give four upper-case hex digits: 13 gives "000D".
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(kHexDigits[(Key >> shift) & 0xF]);
  text.append(", ").append(ShiftStateToText(Shift)).push_back(')');
  return text;
}

}  // namespace quillmar
