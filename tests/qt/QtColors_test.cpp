// System colours follow the application palette while TPaletteColors lives.
#include "qt/ScopedPalette.h"

#include <quillmar/qt/Colors.h>
#include <quillmar/rtl/Colors.h>

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace quillmar::qt {
namespace {

using test::ScopedPalette;

// ScopedPalette installs this palette for the test. While TPaletteColors lives, clBtnFace reads
// the Button role, clWindow reads Base and clGrayText reads the disabled Text role.
TEST(QtColors, SystemColoursComeFromThePaletteAndFollowItsChanges) {
  QPalette first = QApplication::palette();
  first.setColor(QPalette::Button, QColor(1, 2, 3));
  first.setColor(QPalette::Base, QColor(10, 20, 30));
  first.setColor(QPalette::Disabled, QPalette::Text, QColor(7, 8, 9));
  ScopedPalette scope(first);

  TPaletteColors colors;
  EXPECT_EQ(ColorToRGBString(clBtnFace), "clBtnFace( 1, 2, 3 )");
  EXPECT_EQ(ColorToRGBString(clWindow), "clWindow( 10, 20, 30 )");
  EXPECT_EQ(ColorToRGBString(clGrayText), "clGrayText( 7, 8, 9 )");
  // Elements the palette has no colour for keep the fixed palette's.
  EXPECT_EQ(GetSysColor(1), DefaultSysColor(1));
  EXPECT_EQ(GetSysColor(25), DefaultSysColor(25));

  QPalette second = first;
  second.setColor(QPalette::Button, QColor(200, 100, 50));
  // The palette changes after TPaletteColors was made, so the new clBtnFace shows that colours are
  // read from the live palette rather than copied once.
  QApplication::setPalette(second);
  EXPECT_EQ(ColorToRGBString(clBtnFace), "clBtnFace( 200, 100, 50 )");
}

TEST(QtColors, TheFixedPaletteReturnsWhenTheModuleEnds) {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Button, QColor(1, 2, 3));
  ScopedPalette scope(palette);
  { TPaletteColors colors; }
  EXPECT_EQ(GetSysColor(15), DefaultSysColor(15));
}

}  // namespace
}  // namespace quillmar::qt
