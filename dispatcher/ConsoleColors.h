// QMDispatcher: colours of the console view.
//
// A terminal gets each message type in a colour of its own and each
// category in the colours its logger chose (24-bit SGR sequences); a pipe or
// a file gets plain text unless colour is asked for.
#pragma once

#include <quillmar/rtl/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar::dispatcher {

enum class TColorMode { cmAuto, cmAlways, cmNever };

// "auto", "always" or "never"; nullopt for anything else.
std::optional<TColorMode> ParseColorMode(std::string_view Text);

// Whether output to Fd is coloured: always, never, or (auto) when Fd is a
// terminal, NO_COLOR is unset or empty and TERM is not "dumb".
bool UseColor(TColorMode Mode, int Fd);

// Ends every colour sequence below.
inline constexpr std::string_view kSgrReset = "\x1b[0m";
// For the time stamp and the origin, which matter less than the text.
inline constexpr std::string_view kSgrDim = "\x1b[2m";

// The SGR sequence that starts the colour of a message type; "" when the
// type keeps the terminal's own colour.
std::string_view TypeSgr(std::int32_t MsgType);

// The SGR sequence for a category drawn in FontColor on Color (system
// colours resolved); "" for the default black on white, which would only
// paint a white block on dark terminals.
std::string CategorySgr(TColor Color, TColor FontColor);

}  // namespace quillmar::dispatcher
