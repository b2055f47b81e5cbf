// Quillmar runtime layer: colours and their names.
//
// A TColor is $00BBGGRR; a value with the top byte $FF ($FF0000nn) names
// system colour element nn, whose actual colour comes from the system
// colour source: a fixed palette of the usual desktop defaults until a
// toolkit installs its own with SetSysColorSource.
//
// Names are the 52 colour identifiers below (searched in the order they are
// declared; no two share a value) and the 138 web colour names of
// WebColors.h. All functions are thread-safe; the system colour source is
// read atomically and should be replaced before logging threads start.
#pragma once

#include <quillmar/rtl/Types.h>
#include <quillmar/rtl/WebColors.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillmar {

namespace detail {
constexpr TColor ColorValue(std::uint32_t bits) noexcept {
  return static_cast<TColor>(static_cast<std::int32_t>(bits));
}
}  // namespace detail

// The colour identifiers, in search order.
inline constexpr TColor clBlack = detail::ColorValue(0x000000u);
inline constexpr TColor clMaroon = detail::ColorValue(0x000080u);
inline constexpr TColor clGreen = detail::ColorValue(0x008000u);
inline constexpr TColor clOlive = detail::ColorValue(0x008080u);
inline constexpr TColor clNavy = detail::ColorValue(0x800000u);
inline constexpr TColor clPurple = detail::ColorValue(0x800080u);
inline constexpr TColor clTeal = detail::ColorValue(0x808000u);
inline constexpr TColor clGray = detail::ColorValue(0x808080u);
inline constexpr TColor clSilver = detail::ColorValue(0xC0C0C0u);
inline constexpr TColor clRed = detail::ColorValue(0x0000FFu);
inline constexpr TColor clLime = detail::ColorValue(0x00FF00u);
inline constexpr TColor clYellow = detail::ColorValue(0x00FFFFu);
inline constexpr TColor clBlue = detail::ColorValue(0xFF0000u);
inline constexpr TColor clFuchsia = detail::ColorValue(0xFF00FFu);
inline constexpr TColor clAqua = detail::ColorValue(0xFFFF00u);
inline constexpr TColor clWhite = detail::ColorValue(0xFFFFFFu);
inline constexpr TColor clMoneyGreen = detail::ColorValue(0xC0DCC0u);
inline constexpr TColor clSkyBlue = detail::ColorValue(0xF0CAA6u);
inline constexpr TColor clCream = detail::ColorValue(0xF0FBFFu);
inline constexpr TColor clMedGray = detail::ColorValue(0xA4A0A0u);
inline constexpr TColor clActiveBorder = detail::ColorValue(0xFF00000Au);
inline constexpr TColor clActiveCaption = detail::ColorValue(0xFF000002u);
inline constexpr TColor clAppWorkSpace = detail::ColorValue(0xFF00000Cu);
inline constexpr TColor clBackground = detail::ColorValue(0xFF000001u);
inline constexpr TColor clBtnFace = detail::ColorValue(0xFF00000Fu);
inline constexpr TColor clBtnHighlight = detail::ColorValue(0xFF000014u);
inline constexpr TColor clBtnShadow = detail::ColorValue(0xFF000010u);
inline constexpr TColor clBtnText = detail::ColorValue(0xFF000012u);
inline constexpr TColor clCaptionText = detail::ColorValue(0xFF000009u);
inline constexpr TColor clDefault = detail::ColorValue(0x20000000u);
inline constexpr TColor clGradientActiveCaption = detail::ColorValue(0xFF00001Bu);
inline constexpr TColor clGradientInactiveCaption = detail::ColorValue(0xFF00001Cu);
inline constexpr TColor clGrayText = detail::ColorValue(0xFF000011u);
inline constexpr TColor clHighlight = detail::ColorValue(0xFF00000Du);
inline constexpr TColor clHighlightText = detail::ColorValue(0xFF00000Eu);
inline constexpr TColor clHotLight = detail::ColorValue(0xFF00001Au);
inline constexpr TColor clInactiveBorder = detail::ColorValue(0xFF00000Bu);
inline constexpr TColor clInactiveCaption = detail::ColorValue(0xFF000003u);
inline constexpr TColor clInactiveCaptionText = detail::ColorValue(0xFF000013u);
inline constexpr TColor clInfoBk = detail::ColorValue(0xFF000018u);
inline constexpr TColor clInfoText = detail::ColorValue(0xFF000017u);
inline constexpr TColor clMenu = detail::ColorValue(0xFF000004u);
inline constexpr TColor clMenuBar = detail::ColorValue(0xFF00001Eu);
inline constexpr TColor clMenuHighlight = detail::ColorValue(0xFF00001Du);
inline constexpr TColor clMenuText = detail::ColorValue(0xFF000007u);
inline constexpr TColor clNone = detail::ColorValue(0x1FFFFFFFu);
inline constexpr TColor clScrollBar = detail::ColorValue(0xFF000000u);
inline constexpr TColor cl3DDkShadow = detail::ColorValue(0xFF000015u);
inline constexpr TColor cl3DLight = detail::ColorValue(0xFF000016u);
inline constexpr TColor clWindow = detail::ColorValue(0xFF000005u);
inline constexpr TColor clWindowFrame = detail::ColorValue(0xFF000006u);
inline constexpr TColor clWindowText = detail::ColorValue(0xFF000008u);

constexpr TColor RGB(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
  return detail::ColorValue(static_cast<std::uint32_t>(R) | (static_cast<std::uint32_t>(G) << 8) |
                            (static_cast<std::uint32_t>(B) << 16));
}
// The channels of a colour; bits 24..31 are ignored.
constexpr std::uint8_t GetRValue(TColor C) noexcept { return C & 0xFF; }
constexpr std::uint8_t GetGValue(TColor C) noexcept { return (C >> 8) & 0xFF; }
constexpr std::uint8_t GetBValue(TColor C) noexcept { return (C >> 16) & 0xFF; }

// One row of a name table.
struct TIdentMapEntry {
  TColor Value;
  std::string_view Name;
};

// The 52 colour identifiers and the 138 web colour names, in search order.
std::span<const TIdentMapEntry> ColorIdents() noexcept;
std::span<const TIdentMapEntry> WebColors() noexcept;

// The identifier whose value equals Color exactly; false when there is none.
bool ColorToIdent(TColor Color, std::string_view& Ident) noexcept;
// The value of an identifier or web name (letter case ignored); false when
// Ident names none.
bool IdentToColor(std::string_view Ident, TColor& Color) noexcept;
// The identifier of Color, else "$" and eight upper-case hexadecimal digits
// (for example $00FF8000, $FF000019).
std::string ColorToString(TColor Color);
// An identifier or web name, else an integer ("$" or "0x" for hexadecimal);
// raises EConvertError "'<S>' is not a valid integer value" otherwise.
TColor StringToColor(std::string_view S);

// The web name of an RGB triple, else "#" and the three channels as two
// upper-case hexadecimal digits each (for example #FF8000).
std::string RGBToWebColorName(std::uint8_t R, std::uint8_t G, std::uint8_t B);

// A system colour (sign bit set) becomes the current colour of element
// Color & 0xFF; every other value is returned unchanged, top byte included.
TColor ColorToRGB(TColor Color) noexcept;
// The identifier or "$" form of Color followed by its RGB channels after
// ColorToRGB: "clRed( 255, 0, 0 )".
std::string ColorToRGBString(TColor Color);

// The current colour ($00BBGGRR) of system colour element Index.
using TSysColorSource = std::uint32_t (*)(int Index) noexcept;
std::uint32_t GetSysColor(int Index) noexcept;
// Installs Source as the provider of system colours; null restores the
// fixed palette. Source must be callable from any thread.
void SetSysColorSource(TSysColorSource Source) noexcept;
// The fixed palette's colour of element Index (0 for unknown elements).
std::uint32_t DefaultSysColor(int Index) noexcept;

}  // namespace quillmar
