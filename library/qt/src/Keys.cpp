/*
 * Maps Qt keys, mouse buttons, modifiers and input devices onto the virtual-key codes and
 * TShiftState that the logger's key sends take. KeyToVirtualKey tries the contiguous ranges first,
 * then the keypad table when the keypad modifier is set, then the general table; a key found in
 * none of them gives 0. The sends check SendAllowed before converting and pass the result to the
 * logger's own SendKey.
 */
#include <quillmar/qt/Keys.h>

#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>

#include <algorithm>
#include <iterator>

namespace quillmar::qt {
namespace {

// One Qt key and its virtual-key code. Several Qt keys may share a code, as Key_Meta and
// Key_Super_L both give 91.
struct KeyPair {
  int Qt;
  std::uint16_t Vk;
};

// Keys whose code differs from Qt's; punctuation as on a United States
// keyboard.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Space, 32}, {Qt::Key_Exclam, 49}, {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_NumberSign, 51}, {Qt::Key_Dollar, 52}, {Qt::Key_Percent, 53},
    {Qt::Key_Ampersand, 55}, {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_ParenLeft, 57},
    {Qt::Key_ParenRight, 48}, {Qt::Key_Asterisk, 56}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC}, {Qt::Key_Minus, 0xBD}, {Qt::Key_Period, 0xBE}, {Qt::Key_Slash, 0xBF},
    {Qt::Key_Colon, 0xBA}, {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Less, 0xBC},
    {Qt::Key_Equal, 0xBB}, {Qt::Key_Greater, 0xBE}, {Qt::Key_Question, 0xBF}, {Qt::Key_At, 50},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_AsciiCircum, 54}, {Qt::Key_Underscore, 0xBD}, {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Bar, 0xDC}, {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_Escape, 27}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9}, {Qt::Key_Backspace, 8},
    {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
    {Qt::Key_Pause, 19}, {Qt::Key_Print, 44}, {Qt::Key_SysReq, 44}, {Qt::Key_Clear, 12},
    {Qt::Key_Home, 36}, {Qt::Key_End, 35}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38},
    {Qt::Key_Right, 39}, {Qt::Key_Down, 40}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34},
    {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Meta, 91}, {Qt::Key_Alt, 18},
    {Qt::Key_CapsLock, 20}, {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
    {Qt::Key_Super_L, 91}, {Qt::Key_Super_R, 92}, {Qt::Key_Menu, 93}, {Qt::Key_Help, 47},
    {Qt::Key_Back, 0xA6}, {Qt::Key_Forward, 0xA7}, {Qt::Key_Stop, 0xA9},
    {Qt::Key_Refresh, 0xA8}, {Qt::Key_VolumeDown, 0xAE}, {Qt::Key_VolumeMute, 0xAD},
    {Qt::Key_VolumeUp, 0xAF}, {Qt::Key_MediaPlay, 0xB3}, {Qt::Key_MediaStop, 0xB2},
    {Qt::Key_MediaPrevious, 0xB1}, {Qt::Key_MediaNext, 0xB0}, {Qt::Key_HomePage, 0xAC},
    {Qt::Key_Favorites, 0xAB}, {Qt::Key_Search, 0xAA}, {Qt::Key_LaunchMail, 0xB4},
    {Qt::Key_LaunchMedia, 0xB5}, {Qt::Key_Launch0, 0xB6}, {Qt::Key_Launch1, 0xB7},
    {Qt::Key_MediaTogglePlayPause, 0xB3}, {Qt::Key_Sleep, 0x5F}, {Qt::Key_AltGr, 165},
    {Qt::Key_Kanji, 25}, {Qt::Key_Muhenkan, 29}, {Qt::Key_Henkan, 28}, {Qt::Key_Kana_Shift, 21},
    {Qt::Key_Hangul, 21}, {Qt::Key_Hangul_Hanja, 25}, {Qt::Key_Cancel, 3},
    {Qt::Key_Printer, 42}, {Qt::Key_Execute, 43}, {Qt::Key_Play, 250}, {Qt::Key_Zoom, 251},
    {Qt::Key_Select, 41},
};

// Keypad keys, told apart by Qt::KeypadModifier.
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Comma, 108},
    {Qt::Key_Minus, 109},    {Qt::Key_Period, 110}, {Qt::Key_Slash, 111},
};

// Linear search that returns the first match, or 0 when the key is absent, which callers read as
// no mapping.
std::uint16_t Lookup(const KeyPair* first, const KeyPair* last, int key) noexcept {
  const KeyPair* it = std::find_if(first, last, [key](const KeyPair& p) { return p.Qt == key; });
  return it != last ? it->Vk : 0;
}

}  // namespace

std::uint16_t KeyToVirtualKey(int Key, Qt::KeyboardModifiers Modifiers) noexcept {
  const bool keypad = Modifiers.testFlag(Qt::KeypadModifier);
  // Key_0..Key_9 are 48..57. With the keypad modifier they move to 96..105, so keypad 5 gives 101
  // and the top-row 5 gives 53.
  if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
    return static_cast<std::uint16_t>(keypad ? 96 + (Key - Qt::Key_0) : Key);
  if (Key >= Qt::Key_A && Key <= Qt::Key_Z) return static_cast<std::uint16_t>(Key);
  // Qt numbers F1..F24 consecutively, so Key_F3 gives 112 + 2 = 114.
  if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24) return static_cast<std::uint16_t>(112 + (Key - Qt::Key_F1));
  if (keypad) {
    // Reached only for keypad keys outside the digit range. Key_Asterisk gives 106 here but 56
    // from kKeys, and an unlisted keypad key such as Key_Enter falls through to kKeys and gives
    // 13.
    if (const std::uint16_t vk = Lookup(std::begin(kKeypad), std::end(kKeypad), Key)) return vk;
  }
  return Lookup(std::begin(kKeys), std::end(kKeys), Key);
}

std::uint16_t MouseButtonToVirtualKey(Qt::MouseButton Button) noexcept {
  switch (Button) {
    case Qt::LeftButton: return MouseButtonToKey(mbLeft);
    case Qt::RightButton: return MouseButtonToKey(mbRight);
    case Qt::MiddleButton: return MouseButtonToKey(mbMiddle);
    // The back and forward buttons have codes but no named constants.
    case Qt::BackButton: return 5;
    case Qt::ForwardButton: return 6;
    default: return 0;
  }
}

TShiftState ToShiftState(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) noexcept {
  // Qt::MetaModifier and Qt::KeypadModifier add no flag.
  TShiftState s;
  if (Modifiers.testFlag(Qt::ShiftModifier)) s.Include(ssShift);
  if (Modifiers.testFlag(Qt::AltModifier)) s.Include(ssAlt);
  if (Modifiers.testFlag(Qt::ControlModifier)) s.Include(ssCtrl);
  if (Buttons.testFlag(Qt::LeftButton)) s.Include(ssLeft);
  if (Buttons.testFlag(Qt::RightButton)) s.Include(ssRight);
  if (Buttons.testFlag(Qt::MiddleButton)) s.Include(ssMiddle);
  return s;
}

TShiftState ShiftStateOf(const QKeyEvent& Event) noexcept {
  return ToShiftState(Event.modifiers());
}

TShiftState ShiftStateOf(const QMouseEvent& Event) noexcept {
  // For press and double-click events, Qt's buttons() includes the button that changed; for a
  // release it excludes the released button.
  TShiftState s = ToShiftState(Event.modifiers(), Event.buttons());
  if (Event.type() == QEvent::MouseButtonDblClick) s.Include(ssDouble);
  // An event without a device counts as a mouse and adds no device flag; stylus and airbrush both
  // set ssPen.
  switch (Event.device() ? Event.device()->type() : QInputDevice::DeviceType::Mouse) {
    case QInputDevice::DeviceType::TouchScreen: s.Include(ssTouch); break;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush: s.Include(ssPen); break;
    default: break;
  }
  return s;
}

void SendKey(TQuillmarLogger& Logger, std::string_view Msg, const QKeyEvent& Event) {
  SendKey(Logger, qmmInfo, Msg, Event);
}

void SendKey(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
             const QKeyEvent& Event) {
  // Returns before any conversion when sending is not allowed.
  if (!Logger.SendAllowed()) return;
  Logger.SendKey(MsgType, Msg, KeyToVirtualKey(Event.key(), Event.modifiers()),
                 ShiftStateOf(Event));
}

void SendMouseButton(TQuillmarLogger& Logger, std::string_view Msg, const QMouseEvent& Event) {
  SendMouseButton(Logger, qmmInfo, Msg, Event);
}

void SendMouseButton(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
                     const QMouseEvent& Event) {
  if (!Logger.SendAllowed()) return;
  // Event.button() is the button that changed; a move event reports Qt::NoButton, which maps to 0.
  Logger.SendKey(MsgType, Msg, MouseButtonToVirtualKey(Event.button()), ShiftStateOf(Event));
}

}  // namespace quillmar::qt
