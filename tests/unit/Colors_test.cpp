/*
 * Checks the colour tables and conversions: the size, uniqueness and chosen entries of the
 * identifier and web name tables; names and values in both directions; and how system colours
 * resolve, first from the fixed palette, then from an installed source.
 */
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Exceptions.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillmar {
namespace {

// 52 entries with distinct names and distinct values, so a lookup by either finds exactly one
// entry.
TEST(Colors, IdentifierTableIsCompleteAndUnambiguous) {
  const auto idents = ColorIdents();
  ASSERT_EQ(idents.size(), 52u);
  EXPECT_EQ(idents.front().Name, "clBlack");
  EXPECT_EQ(idents[29].Name, "clDefault");
  EXPECT_EQ(idents.back().Name, "clWindowText");
  std::set<std::int32_t> values;
  std::set<std::string_view> names;
  for (const auto& e : idents) {
    values.insert(e.Value);
    names.insert(e.Name);
  }
  EXPECT_EQ(values.size(), 52u);
  EXPECT_EQ(names.size(), 52u);

  struct Row {
    TColor color;
    std::uint32_t bits;
  };
  // The system colours in these rows carry 0xFF in the top byte and their element index in the low
  // byte; clNone and clDefault use other top bytes.
  const Row rows[] = {
      {clRed, 0x0000FF},          {clNavy, 0x800000},         {clSkyBlue, 0xF0CAA6},
      {clMedGray, 0xA4A0A0},      {clScrollBar, 0xFF000000},  {clBtnFace, 0xFF00000F},
      {cl3DDkShadow, 0xFF000015}, {clMenuBar, 0xFF00001E},    {clNone, 0x1FFFFFFF},
      {clDefault, 0x20000000},
  };
  for (const Row& r : rows) EXPECT_EQ(static_cast<std::uint32_t>(r.color), r.bits);
}

TEST(Colors, WebTableKeepsTheNamesLetterForLetter) {
  const auto webs = WebColors();
  ASSERT_EQ(webs.size(), 138u);
  EXPECT_EQ(webs.front().Name, "clWebSnow");
  EXPECT_EQ(webs.back().Name, "clWebBlack");
  std::set<std::int32_t> values;
  for (const auto& e : webs) values.insert(e.Value);
  // Distinct values keep RGBToWebColorName unambiguous.
  EXPECT_EQ(values.size(), 138u);

  struct Row {
    int index;
    const char* name;
    TColor color;
  };
  const Row rows[] = {
      {19, "clWebMintcream", RGB(0xF5, 0xFF, 0xFA)},
      {22, "clWebLemonChiffon", RGB(0xFF, 0xFA, 0xCD)},
      {72, "clWebDarkgreen", RGB(0x00, 0x64, 0x00)},
      {98, "clWebDeepskyBlue", RGB(0x00, 0xBF, 0xFF)},
      {124, "clWebLightgrey", RGB(0xD3, 0xD3, 0xD3)},
      {134, "clWebDarkSlategray", RGB(0x2F, 0x4F, 0x4F)},
      {29, "clWebRed", RGB(255, 0, 0)},
  };
  // Checks both position and value, so a reordered table or changed spelling fails here.
  for (const Row& r : rows) {
    EXPECT_EQ(webs[r.index].Name, r.name);
    EXPECT_EQ(webs[r.index].Value, r.color) << r.name;
  }
  EXPECT_EQ(clWebCornFlowerBlue, RGB(0x64, 0x95, 0xED));
}

TEST(Colors, ColorNames) {
  struct Row {
    std::uint32_t bits;
    const char* name;
  };
  const Row rows[] = {
      {0x0000FF, "clRed"},         {0x00FF8000, "$00FF8000"}, {0xFF000019, "$FF000019"},
      {0xFF00000F, "clBtnFace"},   {0x1FFFFFFF, "clNone"},    {0x00123456, "$00123456"},
      {0x01000000, "$01000000"},   {0, "clBlack"},
  };
  for (const Row& r : rows) {
    // Values without an identifier show as "$" plus eight hex digits. 0xFF000019 has the
    // system-colour form but no name.
    EXPECT_EQ(ColorToString(detail::ColorValue(r.bits)), r.name);
  }
  std::string_view ident;
  EXPECT_FALSE(ColorToIdent(detail::ColorValue(0xFF000019), ident));

  EXPECT_EQ(RGBToWebColorName(255, 0, 0), "clWebRed");
  EXPECT_EQ(RGBToWebColorName(0, 0, 255), "clWebBlue");
  EXPECT_EQ(RGBToWebColorName(0x12, 0x34, 0x56), "#123456");
  EXPECT_EQ(RGBToWebColorName(255, 128, 0), "#FF8000");

  // Lookup ignores letter case, accepts web names and "$" hex, and throws EConvertError on an
  // unknown name.
  EXPECT_EQ(StringToColor("clbtnface"), clBtnFace);
  EXPECT_EQ(StringToColor("clWebMintcream"), clWebMintcream);
  EXPECT_EQ(StringToColor("$00FF8000"), RGB(0, 0x80, 0xFF));
  EXPECT_THROW(StringToColor("clNoSuch"), EConvertError);
}

// Element 5 reads as 0x00102030; every other element reads as 0xFF00FF, which equals clFuchsia.
std::uint32_t FakeSysColor(int index) noexcept { return index == 5 ? 0x00102030u : 0xFF00FFu; }

TEST(Colors, RgbConversionAndText) {
  EXPECT_EQ(ColorToRGBString(clRed), "clRed( 255, 0, 0 )");
  EXPECT_EQ(ColorToRGBString(clNone), "clNone( 255, 255, 255 )");
  EXPECT_EQ(ColorToRGBString(clDefault), "clDefault( 0, 0, 0 )");
  EXPECT_EQ(ColorToRGBString(detail::ColorValue(0x00123456)), "$00123456( 86, 52, 18 )");
  EXPECT_EQ(ColorToRGB(clNone), clNone);  // not a system colour: unchanged

  // System colours come from the fixed palette until a source is installed.
  EXPECT_EQ(ColorToRGBString(clWindow), "clWindow( 255, 255, 255 )");
  EXPECT_EQ(ColorToRGBString(clBtnFace), "clBtnFace( 240, 240, 240 )");
  EXPECT_EQ(ColorToRGBString(detail::ColorValue(0xFF000019)), "$FF000019( 0, 0, 0 )");
  EXPECT_EQ(ColorToRGB(detail::ColorValue(0xFF0000FF)), clBlack);  // no such element
  // Indices outside the palette give 0.
  EXPECT_EQ(DefaultSysColor(31), 0u);
  EXPECT_EQ(DefaultSysColor(-1), 0u);

  SetSysColorSource(&FakeSysColor);
  // clWindow is element 5 here, and red is the low byte, so 0x00102030 shows as 48, 32, 16.
  EXPECT_EQ(ColorToRGBString(clWindow), "clWindow( 48, 32, 16 )");
  EXPECT_EQ(ColorToRGB(clBtnFace), clFuchsia);
  SetSysColorSource(nullptr);
  // With the source cleared, lookups fall back to the fixed palette.
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
}

}  // namespace
}  // namespace quillmar
