// Quillmar runtime layer: fonts.
//
// A TFont is the typeface description a control carries: Name, Size in
// points, Style (any of Bold, Italic, Underline, StrikeOut) and Color.
// New fonts are 8-point Tahoma in clWindowText, plain.
#pragma once

#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Persistent.h>
#include <quillmar/rtl/Published.h>
#include <quillmar/rtl/TypeInfo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

QUILLMAR_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
QUILLMAR_SET(TFontStyles, TFontStyle)

class TFont : public TPersistent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TFont)

  const std::string& Name() const noexcept { return FName; }
  void SetName(std::string_view Value) { FName = Value; }
  std::int32_t Size() const noexcept { return FSize; }
  void SetSize(std::int32_t Value) noexcept { FSize = Value; }
  TFontStyles Style() const noexcept { return FStyle; }
  void SetStyle(TFontStyles Value) noexcept { FStyle = Value; }
  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor Value) noexcept { FColor = Value; }

  // Copies another font's four settings.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FName = "Tahoma";
  std::int32_t FSize = 8;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
};

}  // namespace quillmar
