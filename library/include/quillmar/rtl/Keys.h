// Quillmar runtime layer: virtual keys, mouse buttons and shift states.
//
// Key codes are the 16-bit virtual-key numbers of the design; a toolkit
// maps its own key and button codes onto them. Names come from a fixed
// table of 131 keys; every other code has an empty name. All functions are
// pure and thread-safe.
#pragma once

#include <quillmar/rtl/TypeInfo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

// The modifier keys and buttons held during an input event, bit 0 to 8.
QUILLMAR_ENUM(TShiftFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch,
              ssPen)
QUILLMAR_SET(TShiftState, TShiftFlag)

QUILLMAR_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)

// The key's name, for example "VK_RETURN" for 13, "VK_A" for 65, or ""
// for a code without one (0, 160..163 and everything above 254 among them).
// The view refers to static data.
std::string_view KeyName(std::uint16_t Key) noexcept;

// "ssShift" .. "ssPen"; "" for a value outside the nine flags.
std::string_view ShiftFlagName(TShiftFlag Flag) noexcept;

// "[" + the names of the flags present, in bit order, separated by ", " +
// "]"; "[]" when none. Bits of the storage above the nine flags are ignored.
std::string ShiftStateToText(const TShiftState& Shift);

// The virtual key of a mouse button: mbLeft 1, mbRight 2, mbMiddle 4.
std::uint16_t MouseButtonToKey(TMouseButton Button) noexcept;

// Name, code as four upper-case hexadecimal digits and shift text:
// "VK_RETURN ($000D, [ssShift])"; an unnamed key starts with the blank.
std::string KeyToText(std::uint16_t Key, const TShiftState& Shift);

}  // namespace quillmar
