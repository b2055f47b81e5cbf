// The colour sends: a name, the channels in the text, one channel per
// details line.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Colors.h>

#include <charconv>
#include <initializer_list>
#include <string>

namespace quillmar {
namespace {

void AppendInt(std::string& Out, int Value) {
  char buf[16];
  // 16 characters hold any 32-bit int with its sign; the end pointer from to_chars bounds the
  // append.
  const auto end = std::to_chars(buf, buf + sizeof buf, Value).ptr;
  Out.append(buf, end);
}

// "Msg: Name = RGB( r, g, b )", the caller appending what follows.
std::string ColorText(std::string_view Msg, std::string_view Name, int R, int G, int B) {
  std::string text;
  // 40 covers the fixed parts and three channel numbers, so the usual text needs no regrowth.
  text.reserve(Msg.size() + Name.size() + 40);
  text.append(Msg).append(": ").append(Name).append(" = RGB( ");
  AppendInt(text, R);
  text.append(", ");
  AppendInt(text, G);
  text.append(", ");
  AppendInt(text, B);
  text.append(" )");
  return text;
}

std::string ChannelLines(std::initializer_list<int> Channels) {
  std::string lines;
  for (const int c : Channels) {
    AppendInt(lines, c);
    lines.append("\r\n");
  }
  return lines;
}

}  // namespace

void TQuillmarLogger::SendColorValue(std::int32_t MsgType, std::string_view Msg, TColor Value) {
  // The channels come from ColorToRGB's result, while the name is taken from the original Value.
  const TColor rgb = ColorToRGB(Value);
  const int r = GetRValue(rgb);
  const int g = GetGValue(rgb);
  const int b = GetBValue(rgb);
  InternalSend(MsgType, qmmColor, ColorText(Msg, ColorToString(Value), r, g, b),
               ChannelLines({r, g, b}), "TColor");
}

void TQuillmarLogger::SendARGBValue(std::int32_t MsgType, std::string_view Msg, TAlphaColor Value) {
  // The alpha colour packs A, R, G, B from the high byte down: 0x80FF0000 gives a 128, r 255, g 0,
  // b 0.
  const int a = static_cast<int>((Value >> 24) & 0xFF);
  const int r = static_cast<int>((Value >> 16) & 0xFF);
  const int g = static_cast<int>((Value >> 8) & 0xFF);
  const int b = static_cast<int>(Value & 0xFF);
  // The name is built from the three colour channels only, with alpha left out.
  const std::string name = RGBToWebColorName(
      static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
  std::string text = ColorText(Msg, name, r, g, b);
  text.append("  Alpha( ");
  AppendInt(text, a);
  text.append(" )");
  // In the details lines alpha comes last, after the three colour channels, unlike the packed
  // order.
  InternalSend(MsgType, qmmColor, text, ChannelLines({r, g, b, a}), "ARGB_Color");
}

}  // namespace quillmar
