/*
 * Turns colour choices into ANSI SGR escape text. ParseColorMode reads the mode word, and UseColor
 * decides for one descriptor whether to colour at all. TypeSgr picks a fixed sequence for each
 * message type, and CategorySgr builds a 24-bit foreground and background pair from a category's
 * colours. The functions share no state, so they can be called in any order.
 */
#include "ConsoleColors.h"

#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Colors.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace quillmar::dispatcher {

namespace {

// ColorToRGB resolves system colours first, then each channel is appended in decimal; channels
// 255, 0, 0 give ";255;0;0".
void AppendRgb(std::string& out, TColor color) {
  const TColor rgb = ColorToRGB(color);
  for (const std::uint8_t channel : {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)}) {
    out += ';';
    out += std::to_string(channel);
  }
}

// Masking to 24 bits makes colours compare by their red, green and blue channels alone.
std::uint32_t Rgb24(TColor color) {
  return static_cast<std::uint32_t>(ColorToRGB(color)) & 0xFFFFFFu;
}

}  // namespace

std::optional<TColorMode> ParseColorMode(std::string_view Text) {
  if (Text == "auto") return TColorMode::cmAuto;
  if (Text == "always") return TColorMode::cmAlways;
  if (Text == "never") return TColorMode::cmNever;
  return std::nullopt;
}

bool UseColor(TColorMode Mode, int Fd) {
  if (Mode != TColorMode::cmAuto) return Mode == TColorMode::cmAlways;
  // NO_COLOR and a dumb terminal are how users say no to colour everywhere.
  const char* noColor = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  if ((noColor != nullptr && *noColor != '\0') || (term != nullptr && std::strcmp(term, "dumb") == 0)) {
    return false;
  }
  // Only a result of 1 means a terminal, so an isatty error such as a closed descriptor also means
  // no colour.
  return ::isatty(Fd) == 1;
}

std::string_view TypeSgr(std::int32_t MsgType) {
  switch (MsgType) {
    case qmmError:
    case qmmException:
      return "\x1b[1;31m";
    case qmmWarning:
      return "\x1b[33m";
    case qmmNote:
      return "\x1b[36m";
    case qmmCheckPoint:
      return "\x1b[32m";
    case qmmReminder:
      return "\x1b[35m";
    case qmmEnterMethod:
    case qmmExitMethod:
    case qmmExitMethodCollapse:
    case qmmTiming:
      return "\x1b[34m";
    case qmmScratchPad:
    case qmmSeparator:
    case qmmResetSeparator:
    case qmmClear:
      return kSgrDim;
    default:
      return {};
  }
}

std::string CategorySgr(TColor Color, TColor FontColor) {
  // Only this exact pair is skipped. For example, white text on channels 0, 0, 128 gives
  // ESC[38;2;255;255;255;48;2;0;0;128m.
  if (Rgb24(Color) == 0xFFFFFFu && Rgb24(FontColor) == 0) return {};
  std::string sgr = "\x1b[38;2";
  AppendRgb(sgr, FontColor);
  sgr += ";48;2";
  AppendRgb(sgr, Color);
  sgr += 'm';
  return sgr;
}

}  // namespace quillmar::dispatcher
