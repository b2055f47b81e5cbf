// The formatter's lines: the twelve AddNameValuePair forms and FormattedData.
#include <quillmar/QuillmarFormatter.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace quillmar {
namespace {

// Fixture. The constructor saves the process-wide format settings and installs the United States
// ones, which fixes the separators and the date order in the expected lines (for example
// 1,234.50). The destructor writes the saved settings back so that later tests start from them.
class FormatterLines : public ::testing::Test {
 protected:
  FormatterLines() : FSaved(FormatSettings()) { SetFormatSettings(TFormatSettings::UnitedStates()); }
  ~FormatterLines() override { SetFormatSettings(FSaved); }

 private:
  // Settings as they stood before the test, restored by the destructor.
  TFormatSettings FSaved;
};

// One row of the table: a label for SCOPED_TRACE, the call that adds one pair, and the expected
// line without its closing CR LF.
struct Case {
  const char* Name;
  std::function<void(TQuillmarFormatter&)> Add;
  const char* Line;
};

TEST_F(FormatterLines, EachFormWritesOneLine) {
  // Declared outside the table because the PWideChar lambda captures it by reference, so it must
  // live until the loop ends.
  const char16_t wide[] = u"gr\u00FC\u00DF";
  const Case kCases[] = {
      {"BooleanTrue", [](auto& f) { f.AddNameValuePair("On", true); }, "On=True"},
      {"BooleanFalse", [](auto& f) { f.AddNameValuePair("On", false); }, "On=False"},
      {"Char", [](auto& f) { f.AddNameValuePair("C", u'\u00E9'); }, "C=\xC3\xA9"},
      {"AnsiChar", [](auto& f) { f.AddNameValuePair("C", 'x'); }, "C=x"},
      {"DateTime", [](auto& f) { f.AddNameValuePair("D", TDateTime{45000.5}); },
       "D=3/15/2023 12:00:00 PM"},
      {"DateTimeMidnight", [](auto& f) { f.AddNameValuePair("D", TDateTime{45000.0}); },
       "D=3/15/2023"},
      {"DateTimeNaN",
       [](auto& f) {
         f.AddNameValuePair("D", TDateTime{std::numeric_limits<double>::quiet_NaN()});
       },
       "D=??"},
      {"CardinalHex", [](auto& f) { f.AddNameValuePair("Mask", 255u, true); }, "Mask=$FF"},
      {"CardinalDecimal", [](auto& f) { f.AddNameValuePair("Mask", 255u, false); }, "Mask=255"},
      {"CardinalMax", [](auto& f) { f.AddNameValuePair("Flags", 4294967295u, false); },
       "Flags=4294967295"},
      {"Extended", [](auto& f) { f.AddNameValuePair("Total", 1234.5L, 2); }, "Total=1,234.50"},
      {"ExtendedFromDouble", [](auto& f) { f.AddNameValuePair("T", 0.5, 0); }, "T=1"},
      {"Integer", [](auto& f) { f.AddNameValuePair("I", -42); }, "I=-42"},
      {"Int64", [](auto& f) { f.AddNameValuePair("I", std::int64_t{-1}); }, "I=-1"},
      {"Int64Min",
       [](auto& f) { f.AddNameValuePair("I", std::numeric_limits<std::int64_t>::min()); },
       "I=-9223372036854775808"},
      {"PWideChar", [&](auto& f) { f.AddNameValuePair("W", wide); }, "W=gr\xC3\xBC\xC3\x9F"},
      {"PWideCharNull", [](auto& f) { f.AddNameValuePair("W", nullptr); }, "W="},
      {"Point", [](auto& f) { f.AddNameValuePair("Origin", TPoint{3, -4}); }, "Origin=( 3, -4 )"},
      {"SmallPoint",
       [](auto& f) { f.AddNameValuePair("P", TSmallPoint::FromPacked(-1)); }, "P=( -1, -1 )"},
      {"Rect", [](auto& f) { f.AddNameValuePair("R", TRect{1, 2, 30, 40}); },
       "R=( 1, 2, 30, 40 )"},
      {"String", [](auto& f) { f.AddNameValuePair("S", "a=b"); }, "S=a=b"},
      {"StdString", [](auto& f) { f.AddNameValuePair("S", std::string("x")); }, "S=x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // A fresh formatter for each case, so FormattedData holds only that case's line.
    TQuillmarFormatter f;
    c.Add(f);
    // Every form ends its line with CR LF. Wide characters are written as UTF-8 bytes.
    EXPECT_EQ(f.FormattedData(), std::string(c.Line) + "\r\n");
  }
}

TEST_F(FormatterLines, TheBaseFormatsNothingAsStockText) {
  TQuillmarFormatter f;
  // The base formatter adds nothing for FormatData. Its inspector type stays stock text and its
  // type name stays empty.
  f.FormatData(42);
  EXPECT_EQ(f.FormattedData(), "");
  EXPECT_EQ(f.InspectorType(), itStockText);
  EXPECT_EQ(f.TypeName(), "");
  f.AddLine("one");
  // AddLine still appends CR LF to an empty string, so the result holds a blank second line.
  f.AddLine("");
  EXPECT_EQ(f.FormattedData(), "one\r\n\r\n");
}

TEST(ContentForInspectorType, StockTypesHaveFixedCodesAndCustomKeepsItsOwn) {
  // The four stock types map to fixed content codes and ignore the second argument. Only itCustom
  // returns that argument (1001 here) unchanged.
  EXPECT_EQ(ContentForInspectorType(itStockText, 1001), qmmStockText);
  EXPECT_EQ(ContentForInspectorType(itStockProperties, 1001), qmmStockProperties);
  EXPECT_EQ(ContentForInspectorType(itStockTable, 1001), qmmTable);
  EXPECT_EQ(ContentForInspectorType(itStockHierarchy, 1001), qmmHierarchy);
  EXPECT_EQ(ContentForInspectorType(itCustom, 1001), 1001);
}

TEST(FormatterData, ReadsOnlyTheTypeItWasGiven) {
  const long value = 5;
  // The data object keeps the exact type it was given. TryAs<long> returns the stored address,
  // while int returns null even though 5 fits. An object cast also returns null, and As throws
  // EQuillmarFormatterError for a mismatch such as unsigned long.
  const TQuillmarFormatterData data(value);
  EXPECT_EQ(data.TryAs<long>(), &value);
  EXPECT_EQ(data.TryAs<int>(), nullptr);
  EXPECT_EQ(data.TryAsObject<TObject>(), nullptr);
  EXPECT_THROW(data.As<unsigned long>(), EQuillmarFormatterError);
}

}  // namespace
}  // namespace quillmar
