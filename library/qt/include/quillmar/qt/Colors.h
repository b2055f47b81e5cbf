// QuillmarQt: system colours from the application's palette.
//
// While a TPaletteColors lives, the system colours ($FF0000nn, clBtnFace,
// clWindow ...) that SendColor, ColorToRGBString and the object sends show
// are the application's QPalette instead of the library's fixed palette;
// its destructor puts the fixed palette back. Create it on the GUI thread
// after the QGuiApplication. The palette is copied then and again whenever
// the application palette changes, so sends on any thread read it without
// touching Qt.
//
// Element                      Palette colour (active group unless named)
//   0 clScrollBar                Button
//   2 clActiveCaption            Highlight
//   3 clInactiveCaption          Highlight, inactive group
//   4 clMenu, 30 clMenuBar       Window
//   5 clWindow                   Base
//   6 clWindowFrame              Shadow
//   7 clMenuText                 WindowText
//   8 clWindowText               Text
//   9 clCaptionText              HighlightedText
//  10 clActiveBorder             Window
//  11 clInactiveBorder           Window, inactive group
//  12 clAppWorkSpace             Dark
//  13 clHighlight               Highlight
//  14 clHighlightText            HighlightedText
//  15 clBtnFace                  Button
//  16 clBtnShadow                Dark
//  17 clGrayText                 Text, disabled group
//  18 clBtnText                  ButtonText
//  19 clInactiveCaptionText      HighlightedText, inactive group
//  20 clBtnHighlight             Light
//  21 cl3DDkShadow               Shadow
//  22 cl3DLight                  Midlight
//  23 clInfoText                 ToolTipText
//  24 clInfoBk                   ToolTipBase
//  26 clHotLight                 Link
//  27 clGradientActiveCaption    Highlight
//  28 clGradientInactiveCaption  Highlight, inactive group
//  29 clMenuHighlight            Highlight
// Elements 1 (the desktop background) and 25 have no palette colour and keep
// the fixed palette's.
#pragma once

#include <cstdint>
#include <memory>

class QPalette;

namespace quillmar::qt {

// The $00BBGGRR colour of system colour element Index in Palette, or the
// fixed palette's for an element the palette does not have.
std::uint32_t PaletteSysColor(const QPalette& Palette, int Index);

class TPaletteColors {
 public:
  TPaletteColors();
  ~TPaletteColors();
  TPaletteColors(const TPaletteColors&) = delete;
  TPaletteColors& operator=(const TPaletteColors&) = delete;

 private:
  class TWatcher;
  std::unique_ptr<TWatcher> FWatcher;
};

}  // namespace quillmar::qt
