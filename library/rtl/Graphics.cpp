/*
 * Copies fonts and registers TFont's Color, Name, Size and Style as published properties with
 * their getters and setters.
 */
#include <quillmar/rtl/Graphics.h>

namespace quillmar {

// The four fields are copied only from another TFont. Any other source, null included, goes to
// TPersistent::Assign.
void TFont::Assign(const TPersistent* Source) {
  if (const auto* font = dynamic_cast<const TFont*>(Source)) {
    FName = font->FName;
    FSize = font->FSize;
    FStyle = font->FStyle;
    FColor = font->FColor;
    return;
  }
  TPersistent::Assign(Source);
}

QUILLMAR_PUBLISHED(TFont, TPersistent,
  QUILLMAR_PROPERTY(Color, &TFont::Color, &TFont::SetColor)
  QUILLMAR_PROPERTY(Name, &TFont::Name, &TFont::SetName)
  QUILLMAR_PROPERTY(Size, &TFont::Size, &TFont::SetSize)
  QUILLMAR_PROPERTY(Style, &TFont::Style, &TFont::SetStyle))

}  // namespace quillmar
