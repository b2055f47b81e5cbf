/*
 * Converts colours between numbers, names and text, and resolves system colours. A TColor holds
 * red in its low byte, then green and blue. A negative value names a system colour by its low
 * byte, which GetSysColor looks up through an installable source or, when none is installed, the
 * built-in defaults. Names come from ColorIdents, and IdentToColor also searches WebColors.
 */
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Convert.h>
#include <quillmar/rtl/StrUtils.h>

#include <atomic>
#include <iterator>

namespace quillmar {
namespace {

// Red lands in bits 0-7, green in 8-15 and blue in 16-23, so Rgb(0, 120, 215) is 0xD77800.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | (g << 8) | (b << 16);
}

// The usual desktop defaults of the 31 system colour elements, by element.
constexpr std::uint32_t kDefaultSysColors[] = {
    Rgb(200, 200, 200),  //  0 scroll bar
    Rgb(0, 0, 0),        //  1 background
    Rgb(153, 180, 209),  //  2 active caption
    Rgb(191, 205, 219),  //  3 inactive caption
    Rgb(240, 240, 240),  //  4 menu
    Rgb(255, 255, 255),  //  5 window
    Rgb(100, 100, 100),  //  6 window frame
    Rgb(0, 0, 0),        //  7 menu text
    Rgb(0, 0, 0),        //  8 window text
    Rgb(0, 0, 0),        //  9 caption text
    Rgb(180, 180, 180),  // 10 active border
    Rgb(244, 247, 252),  // 11 inactive border
    Rgb(171, 171, 171),  // 12 application workspace
    Rgb(0, 120, 215),    // 13 highlight
    Rgb(255, 255, 255),  // 14 highlight text
    Rgb(240, 240, 240),  // 15 button face
    Rgb(160, 160, 160),  // 16 button shadow
    Rgb(109, 109, 109),  // 17 grey text
    Rgb(0, 0, 0),        // 18 button text
    Rgb(0, 0, 0),        // 19 inactive caption text
    Rgb(255, 255, 255),  // 20 button highlight
    Rgb(105, 105, 105),  // 21 3-D dark shadow
    Rgb(227, 227, 227),  // 22 3-D light
    Rgb(0, 0, 0),        // 23 tooltip text
    Rgb(255, 255, 225),  // 24 tooltip background
    Rgb(0, 0, 0),        // 25 (no element)
    Rgb(0, 102, 204),    // 26 hot-tracked item
    Rgb(185, 209, 234),  // 27 active caption gradient
    Rgb(215, 228, 242),  // 28 inactive caption gradient
    Rgb(51, 153, 255),   // 29 menu highlight
    Rgb(240, 240, 240),  // 30 menu bar
};
// Keeps the table the same length as the 31 indices DefaultSysColor accepts.
static_assert(std::size(kDefaultSysColors) == 31);

// Null means the defaults table is used.
std::atomic<TSysColorSource> gSysColorSource{nullptr};

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  // Writes the top nibble first and drops higher bits: 0x1F3 with 2 digits gives "F3".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(value >> shift) & 0xF]);
  }
}

}  // namespace

bool ColorToIdent(TColor Color, std::string_view& Ident) noexcept {
  for (const TIdentMapEntry& e : ColorIdents()) {
    if (e.Value == Color) {
      Ident = e.Name;
      return true;
    }
  }
  return false;
}

bool IdentToColor(std::string_view Ident, TColor& Color) noexcept {
  // ColorIdents is searched before WebColors, so a name found in both resolves to the ColorIdents
  // value.
  for (auto table : {ColorIdents(), WebColors()}) {
    for (const TIdentMapEntry& e : table) {
      if (SameText(e.Name, Ident)) {
        Color = e.Value;
        return true;
      }
    }
  }
  return false;
}

std::string ColorToString(TColor Color) {
  std::string_view ident;
  if (ColorToIdent(Color, ident)) return std::string(ident);
  std::string text = "$";
  // With no name the value is written as 8 hex digits after "$", so 255 becomes "$000000FF", which
  // StringToColor reads back through StrToInt.
  AppendHex(text, static_cast<std::uint32_t>(Color), 8);
  return text;
}

TColor StringToColor(std::string_view S) {
  TColor color{};
  if (IdentToColor(S, color)) return color;
  // Not a known name: StrToInt takes decimal or $/0x hex and throws EConvertError on anything
  // else.
  return static_cast<TColor>(StrToInt(S));
}

std::string RGBToWebColorName(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  const TColor wanted = RGB(R, G, B);
  for (const TIdentMapEntry& e : WebColors()) {
    if (e.Value == wanted) return std::string(e.Name);
  }
  // Unnamed colours fall back to #RRGGBB with red first, the reverse of the byte order inside
  // TColor.
  std::string text = "#";
  AppendHex(text, R, 2);
  AppendHex(text, G, 2);
  AppendHex(text, B, 2);
  return text;
}

TColor ColorToRGB(TColor Color) noexcept {
  if (Color >= 0) return Color;
  // Only the low byte selects the system colour, so other bits besides the sign are ignored.
  return detail::ColorValue(GetSysColor(Color & 0xFF));
}

std::string ColorToRGBString(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  std::string text = ColorToString(Color);
  text.append("( ").append(std::to_string(GetRValue(rgb)));
  text.append(", ").append(std::to_string(GetGValue(rgb)));
  text.append(", ").append(std::to_string(GetBValue(rgb))).append(" )");
  return text;
}

std::uint32_t DefaultSysColor(int Index) noexcept {
  // Out-of-range indices give 0 (black) instead of reading past the table.
  if (Index < 0 || Index >= static_cast<int>(std::size(kDefaultSysColors))) return 0;
  return kDefaultSysColors[Index];
}

std::uint32_t GetSysColor(int Index) noexcept {
  const TSysColorSource source = gSysColorSource.load(std::memory_order_acquire);
  // An installed source gets the index unchecked and alone decides the result.
  return source != nullptr ? source(Index) : DefaultSysColor(Index);
}

void SetSysColorSource(TSysColorSource Source) noexcept {
  gSysColorSource.store(Source, std::memory_order_release);
}

}  // namespace quillmar
