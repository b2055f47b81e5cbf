// QuillmarQt: Qt keys, modifiers and mouse buttons as the key sends see them.
//
// The key sends of TQuillmarLogger take 16-bit virtual-key codes and a
// TShiftState. These functions map Qt's input onto them, and SendKey /
// SendMouseButton take a Qt event directly:
//
//   void Editor::keyPressEvent(QKeyEvent* e) {
//     quillmar::qt::SendKey(*quillmar::Quillmar, "Key", *e);  // "Key = VK_RETURN ($000D, [ssShift])"
//   }
//
// Keys: letters and digits keep their codes (Qt::Key_A is 65, Qt::Key_0 is
// 48); keypad digits and operators (Qt::KeypadModifier set) become
// VK_NUMPAD0..9, VK_MULTIPLY, VK_ADD, VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE;
// Qt::Key_Meta and Qt::Key_Super_L are VK_LWIN, Qt::Key_Super_R VK_RWIN,
// Qt::Key_Menu VK_APPS, Qt::Key_Print VK_SNAPSHOT, Qt::Key_Printer VK_PRINT,
// Qt::Key_Backtab VK_TAB, Qt::Key_AltGr VK_RMENU. Punctuation follows the
// United States layout's codes ($BA..$C0, $DB..$DE; the shifted symbols of
// the digit row give the digit's code), media and browser keys their codes
// ($A6..$B7), which have no name. A key Qt cannot place gives 0.
//
// Shift state: Qt::ShiftModifier ssShift, Qt::AltModifier ssAlt,
// Qt::ControlModifier ssCtrl (Qt::MetaModifier has no flag); held mouse
// buttons ssLeft, ssRight, ssMiddle; a double click ssDouble; an event from
// a touch screen ssTouch, from a stylus ssPen.
//
// All functions are pure apart from the sends; the sends test the logger's
// and the manager's Enabled first and then behave as the logger's own.
#pragma once

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Keys.h>

#include <Qt>

#include <cstdint>
#include <string_view>

class QKeyEvent;
class QMouseEvent;

namespace quillmar::qt {

// The virtual key of a Qt key; Modifiers tells keypad keys apart.
std::uint16_t KeyToVirtualKey(int Key, Qt::KeyboardModifiers Modifiers = {}) noexcept;

// VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, and 5 / 6 for the back and forward
// buttons (which have no name); 0 for any other button.
std::uint16_t MouseButtonToVirtualKey(Qt::MouseButton Button) noexcept;

TShiftState ToShiftState(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = {}) noexcept;
TShiftState ShiftStateOf(const QKeyEvent& Event) noexcept;
TShiftState ShiftStateOf(const QMouseEvent& Event) noexcept;

// "Msg = <key text>" of the event's key and modifiers.
void SendKey(TQuillmarLogger& Logger, std::string_view Msg, const QKeyEvent& Event);
void SendKey(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
             const QKeyEvent& Event);
// "Msg = <key text>" of the button that changed (press, release, double
// click) and the modifiers and buttons held; the three main buttons read as
// SendMouseButton's.
void SendMouseButton(TQuillmarLogger& Logger, std::string_view Msg, const QMouseEvent& Event);
void SendMouseButton(TQuillmarLogger& Logger, std::int32_t MsgType, std::string_view Msg,
                     const QMouseEvent& Event);

}  // namespace quillmar::qt
