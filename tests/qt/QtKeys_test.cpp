// Qt key and mouse events become the key sends' texts.
#include "support/SendFixture.h"

#include <quillmar/qt/Keys.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>

#include <gtest/gtest.h>

namespace quillmar::qt {
namespace {

// Empty fixture, so these tests get SendFixture's helpers for sending through a logger and
// checking the message.
class QtKeys : public test::SendFixture {};

TEST_F(QtKeys, KeyEventsReadAsTheirVirtualKeys) {
  struct Case {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Text;
  };
  // Each case is a Qt key and its modifiers, and the text expected as "name = VK name ($code,
  // [states])". The keypad modifier turns Key_7 into VK_NUMPAD7 ($0067), but Key_Enter stays
  // VK_RETURN. Key_Exclam with Shift reads as the VK_1 key that produces it. Keypad and Meta add
  // nothing to the state set. A code with no name prints an empty name, and Key_unknown gives
  // $0000.
  const Case kCases[] = {
      {"shifted enter", Qt::Key_Return, Qt::ShiftModifier, "Key = VK_RETURN ($000D, [ssShift])"},
      {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "Key = VK_RETURN ($000D, [])"},
      {"letter", Qt::Key_A, {}, "Key = VK_A ($0041, [])"},
      {"ctrl shift s", Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier,
       "Key = VK_S ($0053, [ssShift, ssCtrl])"},
      {"alt digit", Qt::Key_7, Qt::AltModifier, "Key = VK_7 ($0037, [ssAlt])"},
      {"keypad digit", Qt::Key_7, Qt::KeypadModifier, "Key = VK_NUMPAD7 ($0067, [])"},
      {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, "Key = VK_ADD ($006B, [])"},
      {"plus on the main block", Qt::Key_Plus, Qt::ShiftModifier, "Key =  ($00BB, [ssShift])"},
      {"shifted digit symbol", Qt::Key_Exclam, Qt::ShiftModifier, "Key = VK_1 ($0031, [ssShift])"},
      {"last function key", Qt::Key_F24, {}, "Key = VK_F24 ($0087, [])"},
      {"print screen", Qt::Key_Print, {}, "Key = VK_SNAPSHOT ($002C, [])"},
      {"super", Qt::Key_Super_R, Qt::MetaModifier, "Key = VK_RWIN ($005C, [])"},
      {"page down", Qt::Key_PageDown, {}, "Key = VK_NEXT ($0022, [])"},
      {"volume key has a code but no name", Qt::Key_VolumeUp, {}, "Key =  ($00AF, [])"},
      {"unknown key", Qt::Key_unknown, {}, "Key =  ($0000, [])"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // The event carries no text, so the virtual key can only come from the key code and modifiers.
    const QKeyEvent event(QEvent::KeyPress, c.Key, c.Modifiers);
    // The send must produce an info-level text message whose text equals the case's expected
    // string.
    ExpectMessage([&](TQuillmarLogger& l) { SendKey(l, "Key", event); }, qmmInfo, qmmText, c.Text);
  }
}

TEST_F(QtKeys, MouseEventsReadAsTheButtonsVirtualKey) {
  // Two extra pointing devices with their own ids, one touch and one pen, so a mouse event can
  // carry a touch or pen pointer type.
  QPointingDevice touch("touch", 4242, QInputDevice::DeviceType::TouchScreen,
                        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position,
                        1, 0);
  QPointingDevice pen("pen", 4243, QInputDevice::DeviceType::Stylus,
                      QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position, 1, 2);
  struct Case {
    const char* Name;
    QEvent::Type Type;
    Qt::MouseButton Button;
    Qt::MouseButtons Held;
    Qt::KeyboardModifiers Modifiers;
    const QPointingDevice* Device;
    const char* Text;
  };
  // Held is the button mask at the time of the event: a held left button adds ssLeft. A double
  // click adds ssDouble, and a touch or pen device adds ssTouch or ssPen. The back button has code
  // 5 but no name, and adds no state even when held.
  const Case kCases[] = {
      {"left press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, nullptr,
       "Click = VK_LBUTTON ($0001, [ssLeft])"},
      {"middle double click", QEvent::MouseButtonDblClick, Qt::MiddleButton, {}, {}, nullptr,
       "Click = VK_MBUTTON ($0004, [ssDouble])"},
      {"right release with ctrl and left held", QEvent::MouseButtonRelease, Qt::RightButton,
       Qt::LeftButton, Qt::ControlModifier, nullptr, "Click = VK_RBUTTON ($0002, [ssCtrl, ssLeft])"},
      {"back button", QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton, {}, nullptr,
       "Click =  ($0005, [])"},
      {"touch", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, &touch,
       "Click = VK_LBUTTON ($0001, [ssLeft, ssTouch])"},
      {"pen", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, &pen,
       "Click = VK_LBUTTON ($0001, [ssShift, ssLeft, ssPen])"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Cases with no device use the primary pointing device, so they read as plain mouse events.
    const QMouseEvent event(c.Type, QPointF(3, 4), QPointF(3, 4), c.Button, c.Held, c.Modifiers,
                            c.Device ? c.Device : QPointingDevice::primaryPointingDevice());
    // This overload takes the message level, and the expectation checks that qmmWarning is used.
    ExpectMessage([&](TQuillmarLogger& l) { SendMouseButton(l, qmmWarning, "Click", event); },
                  qmmWarning, qmmText, c.Text);
  }
}

TEST_F(QtKeys, NothingIsSentWhileDisabled) {
  const QKeyEvent key(QEvent::KeyPress, Qt::Key_A, {});
  const QMouseEvent click(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton,
                          Qt::LeftButton, {});
  // Both kinds of send are checked, the mouse one through the overload that takes no level.
  ExpectNothingSentWhileDisabled({[&](TQuillmarLogger& l) { SendKey(l, "Key", key); },
                                  [&](TQuillmarLogger& l) { SendMouseButton(l, "Click", click); }});
}

}  // namespace
}  // namespace quillmar::qt
