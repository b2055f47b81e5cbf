/*
 * Tests the Variant type on its own: the type code each constructor picks, and how VarToStr and
 * TryVarToStr render each kind under given format settings. They also cover type names,
 * by-reference variants, copying, bounded multi-dimensional arrays, and conversions with their
 * overflow and cast errors. Before each test the fixture resets the global format settings to the
 * United States ones and keeps its own copy, us, which Text passes explicitly, so the global and
 * explicit settings agree.
 */
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/FormatSettings.h>
#include <quillmar/rtl/Variant.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quillmar {
namespace {

class VariantTest : public testing::Test {
 protected:
  void SetUp() override { SetFormatSettings(TFormatSettings::UnitedStates()); }
  // Passed explicitly by Text; tests that need other separators copy it and call VarToStr
  // themselves.
  TFormatSettings us = TFormatSettings::UnitedStates();
  std::string Text(const Variant& v) { return VarToStr(v, us); }
};

TEST_F(VariantTest, ConstructionPicksTheTypeCode) {
  struct Row {
    Variant value;
    TVarType type;
    const char* text;
  };
  // Each row checks both the type code and the text, so a constructor that picked the wrong code
  // but produced the same text still fails. A null const char* gives an empty UString, and
  // Currency text drops trailing zeros (-123450 gives -12.345).
  const Row rows[] = {
      {Variant(), varEmpty, ""},
      {Null(), varNull, ""},
      {Variant(std::int8_t{-128}), varShortInt, "-128"},
      {Variant(std::uint8_t{255}), varByte, "255"},
      {Variant(std::int16_t{-32768}), varSmallint, "-32768"},
      {Variant(std::uint16_t{65535}), varWord, "65535"},
      {Variant(-2147483647 - 1), varInteger, "-2147483648"},
      {Variant(4294967295u), varLongWord, "4294967295"},
      {Variant(INT64_MIN), varInt64, "-9223372036854775808"},
      {Variant(UINT64_MAX), varUInt64, "18446744073709551615"},
      {Variant(true), varBoolean, "True"},
      {Variant(false), varBoolean, "False"},
      {Variant("text"), varUString, "text"},
      {Variant(std::string("")), varUString, ""},
      {Variant(static_cast<const char*>(nullptr)), varUString, ""},
      {Variant::FromString("ole", varOleStr), varOleStr, "ole"},
      {Variant::FromString("ansi", varString), varString, "ansi"},
      {Variant::FromString("arg", varStrArg), varStrArg, "arg"},
      {Variant(Currency(-123450)), varCurrency, "-12.345"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(VarType(r.value), r.type) << r.text;
    EXPECT_EQ(Text(r.value), r.text) << VarTypeAsText(r.type);
  }
  // varInteger is rejected by both factories with EVariantTypeCastError rather than producing a
  // variant.
  EXPECT_THROW(Variant::FromString("x", varInteger), EVariantTypeCastError);
  EXPECT_THROW(Variant::FromInterface(varInteger, nullptr), EVariantTypeCastError);
}

TEST_F(VariantTest, FloatsUseTheGeneralFormAndTheLocaleSeparator) {
  struct Row {
    Variant value;
    const char* text;
  };
  // Floats print with up to 15 significant digits and no trailing zeros (1/3 gives fifteen 3s),
  // and switch to exponent form for a large value such as 1e20.
  const Row rows[] = {
      {Variant(2.5), "2.5"},
      {Variant(1.0 / 3.0), "0.333333333333333"},
      {Variant(100.0), "100"},
      {Variant(-0.5), "-0.5"},
      {Variant(0.1f), "0.1"},  // the Single's shortest decimal, not its binary expansion
      {Variant(3.14159L), "3.14159"},
      {Variant(1e20), "1E20"},
  };
  for (const Row& r : rows) EXPECT_EQ(Text(r.value), r.text);
  // A long double is stored as varDouble, not as a type code of its own.
  EXPECT_EQ(VarType(Variant(3.14159L)), varDouble);

  TFormatSettings comma = us;
  comma.DecimalSeparator = ",";
  EXPECT_EQ(VarToStr(Variant(2.5), comma), "2,5");
  // Currency(25000) is 2.5, and it too takes the decimal separator from the given settings.
  EXPECT_EQ(VarToStr(Variant(Currency(25000)), comma), "2,5");
}

TEST_F(VariantTest, CurrencyIsExactPlainDecimal) {
  const struct {
    std::int64_t count;
    const char* text;
  } rows[] = {
      {0, "0"},           {10000, "1"},        {12345, "1.2345"}, {-1, "-0.0001"},
      {1230000, "123"},   {1234500, "123.45"}, {INT64_MAX, "922337203685477.5807"},
      {INT64_MIN, "-922337203685477.5808"},
  };
  for (const auto& r : rows) EXPECT_EQ(Text(Variant(Currency(r.count))), r.text);
}

TEST_F(VariantTest, DatesShowTimeUnlessMidnight) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  EXPECT_EQ(Text(Variant(day)), "3/5/2024");
  // 13:04:05 must come out as 1:04:05 PM: a 12-hour clock with an unpadded hour but two-digit
  // minutes and seconds.
  const TDateTime noon(day.Value + EncodeTime(13, 4, 5, 0).Value);
  EXPECT_EQ(Text(Variant(noon)), "3/5/2024 1:04:05 PM");
  EXPECT_EQ(VarType(Variant(day)), varDate);
}

TEST_F(VariantTest, TextlessTypesAndNull) {
  int dummy = 0;
  // Error, interface, Any and array variants have no text: VarToStr throws, while TryVarToStr
  // returns false and leaves its output untouched.
  const Variant rejected[] = {
      Variant::FromError(5),
      Variant::FromInterface(varDispatch, &dummy),
      Variant::FromInterface(varUnknown, &dummy),
      Variant::FromInterface(varAny, nullptr),
      VarArrayOf({1, 2}),
  };
  for (const Variant& v : rejected) {
    EXPECT_THROW(Text(v), EVariantTypeCastError) << VarTypeAsText(VarType(v));
    std::string text = "kept";
    EXPECT_FALSE(TryVarToStr(v, text, us));
    EXPECT_EQ(text, "kept");
  }
  // The message names both types in parentheses, using the same names VarTypeAsText gives.
  try {
    Text(Variant::FromInterface(varDispatch, &dummy));
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Dispatch) into type (String)");
  }
  // Null has the empty text, but none under strict rules.
  std::string text = "kept";
  // Null renders as empty text in VarToStr but is refused by TryVarToStr, while an empty variant
  // succeeds and sets the output to empty.
  EXPECT_FALSE(TryVarToStr(Null(), text, us));
  EXPECT_TRUE(TryVarToStr(Variant(), text, us));
  EXPECT_EQ(text, "");
  EXPECT_EQ(Variant::FromError(5).ErrorCode(), 5);
  EXPECT_EQ(Variant::FromInterface(varUnknown, &dummy).InterfaceRef(), &dummy);
}

TEST_F(VariantTest, TypeNames) {
  struct Row {
    TVarType type;
    const char* name;
  };
  // Codes without a name print as $ and four hex digits, and the array and by-reference flags add
  // a prefix before the element type's name.
  const Row rows[] = {
      {varEmpty, "Empty"},       {varNull, "Null"},          {varSmallint, "Smallint"},
      {varInteger, "Integer"},   {varSingle, "Single"},      {varDouble, "Double"},
      {varCurrency, "Currency"}, {varDate, "Date"},          {varOleStr, "OleStr"},
      {varDispatch, "Dispatch"}, {varError, "Error"},        {varBoolean, "Boolean"},
      {varVariant, "Variant"},   {varUnknown, "Unknown"},    {varShortInt, "ShortInt"},
      {varByte, "Byte"},         {varWord, "Word"},          {varLongWord, "LongWord"},
      {varInt64, "Int64"},       {varUInt64, "UInt64"},      {varString, "String"},
      {varUString, "UString"},   {varAny, "Any"},            {0x000F, "$000F"},
      {0x0FFF, "$0FFF"},         {varArray | varInteger, "Array of Integer"},
      {varByRef | varVariant, "ByRef Variant"},
  };
  for (const Row& r : rows) EXPECT_EQ(VarTypeAsText(r.type), r.name);
}

TEST_F(VariantTest, ReferencesReadThroughToTheirTarget) {
  Variant target = 7;
  // ref keeps a link to target rather than a copy, so the later assignment to target is what Text
  // reads.
  const Variant ref = Variant::ByRef(target);
  EXPECT_EQ(VarType(ref), varVariant | varByRef);
  target = "now text";
  EXPECT_EQ(Text(ref), "now text");
  EXPECT_TRUE(VarIsStr(ref));
  // Deref follows both levels of reference back to the original target.
  const Variant refToRef = Variant::ByRef(const_cast<Variant&>(ref));
  EXPECT_EQ(&refToRef.Deref(), &target);

  // A variant made to refer to itself does not recurse.
  Variant self;
  // The self-reference must be reported as a cast error rather than followed without end.
  self = Variant::ByRef(self);
  EXPECT_THROW(Text(self), EVariantTypeCastError);
}

TEST_F(VariantTest, CopiesAreIndependent) {
  Variant a = VarArrayOf({1, "two"});
  // Copying an array variant copies its elements: changing b leaves a as it was. The == check
  // compares contents, so the two become equal again after reassignment.
  Variant b = a;
  VarArrayPut(b, 3.5, {0});
  EXPECT_EQ(Text(VarArrayGet(a, {0})), "1");
  EXPECT_EQ(Text(VarArrayGet(b, {0})), "3.5");
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  Variant moved = std::move(b);
  EXPECT_TRUE(VarIsArray(moved));
  EXPECT_TRUE(VarIsEmpty(b));  // NOLINT(bugprone-use-after-move): moved-from is empty
}

TEST_F(VariantTest, ArraysWithBoundsAndDimensions) {
  Variant one = VarArrayOf({1, 2, 3});
  EXPECT_EQ(VarType(one), varArray | varVariant);
  EXPECT_EQ(VarArrayDimCount(one), 1);
  EXPECT_EQ(VarArrayLowBound(one, 1), 0);
  EXPECT_EQ(VarArrayHighBound(one, 1), 2);

  // Bounds come in low/high pairs per dimension, here 1..2 and -1..1, and indexes are given in the
  // same dimension order.
  Variant grid = VarArrayCreate({1, 2, -1, 1}, varInteger);
  EXPECT_EQ(VarType(grid), varArray | varInteger);
  EXPECT_EQ(VarArrayDimCount(grid), 2);
  EXPECT_EQ(VarArrayLowBound(grid, 2), -1);
  EXPECT_EQ(VarArrayHighBound(grid, 2), 1);
  EXPECT_EQ(VarType(VarArrayGet(grid, {2, 1})), varInteger);  // elements start as 0
  EXPECT_EQ(Text(VarArrayGet(grid, {2, 1})), "0");
  // Put converts the value to the array's element type, so "42" is stored as Integer 42; text that
  // cannot convert throws, as checked further down.
  VarArrayPut(grid, "42", {2, -1});  // converted to the element type
  VarArrayPut(grid, 7, {1, 1});
  EXPECT_EQ(VarType(VarArrayGet(grid, {2, -1})), varInteger);
  EXPECT_EQ(VarArrayGet(grid, {2, -1}).AsInteger(), 42);
  EXPECT_EQ(VarArrayGet(grid, {1, 1}).AsInteger(), 7);
  EXPECT_EQ(VarArrayGet(grid, {1, -1}).AsInteger(), 0);

  EXPECT_THROW(VarArrayGet(grid, {3, 0}), EVariantBadIndexError);
  EXPECT_THROW(VarArrayGet(grid, {1, 2}), EVariantBadIndexError);
  // Supplying fewer indexes than dimensions is a bad index, just like an out-of-range one.
  EXPECT_THROW(VarArrayGet(grid, {1}), EVariantBadIndexError);
  EXPECT_THROW(VarArrayLowBound(grid, 3), EVariantBadIndexError);
  EXPECT_THROW(VarArrayPut(grid, "x", {1, 0}), EVariantTypeCastError);
  EXPECT_THROW(VarArrayGet(Variant(1), {0}), EVariantNotAnArrayError);
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);

  Variant empty = VarArrayCreate({0, -1}, varVariant);
  EXPECT_EQ(VarArrayHighBound(empty, 1), -1);
  EXPECT_THROW(VarArrayGet(empty, {0}), EVariantBadIndexError);

  // A string-typed array starts with string elements and stores a put integer as its text.
  Variant strings = VarArrayCreate({0, 1}, varOleStr);
  EXPECT_EQ(VarType(VarArrayGet(strings, {1})), varOleStr);
  VarArrayPut(strings, 12, {1});
  EXPECT_EQ(VarArrayGet(strings, {1}), Variant::FromString("12", varOleStr));
}

TEST_F(VariantTest, BadArrayDeclarationsAreRejected) {
  EXPECT_THROW(VarArrayCreate({}, varInteger), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 1, 2}, varInteger), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({5, 3}, varInteger), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 1}, varNull), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 1}, varArray | varInteger), EVariantArrayCreateError);
  // Sizes that overflow are refused before anything is allocated.
  EXPECT_THROW(VarArrayCreate({INT32_MIN, INT32_MAX}, varByte), EVariantArrayCreateError);
  // Two dimensions of 65536 elements each multiply to 2^32, which does not fit in 32 bits.
  EXPECT_THROW(VarArrayCreate({0, 65535, 0, 65535}, varByte), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 4096, 0, 4095}, varByte), EVariantArrayCreateError);
  // A high bound of 4096 is accepted when the total stays small, so the limit applies to the whole
  // size rather than to a single bound.
  EXPECT_EQ(VarArrayHighBound(VarArrayCreate({1, 4096, 0, 1}, varByte), 1), 4096);
}

TEST_F(VariantTest, ConversionBetweenTypes) {
  // A $ prefix makes the string parse as hexadecimal.
  EXPECT_EQ(Variant("$FF").AsInteger(), 255);
  EXPECT_EQ(Variant("-17").AsInt64(), -17);
  EXPECT_EQ(Variant("2.5").AsDouble(), 2.5);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);   // half to even
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(-2.5).AsInteger(), -2);
  // Currency rounds the same way: 2.5 gives 2 and 3.5 gives 4, while -1.5001 is past the half and
  // gives -2.
  EXPECT_EQ(Variant(Currency(25000)).AsInteger(), 2);
  EXPECT_EQ(Variant(Currency(35000)).AsInteger(), 4);
  EXPECT_EQ(Variant(Currency(-15001)).AsInteger(), -2);
  // 1.23456 becomes 12346 ten-thousandths, with the fifth decimal rounded away.
  EXPECT_EQ(Variant(1.23456).AsCurrency(), Currency(12346));
  EXPECT_EQ(Variant(true).AsInteger(), 1);
  EXPECT_TRUE(Variant("TRUE").AsBoolean());
  EXPECT_FALSE(Variant(0.0).AsBoolean());
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant(7).AsString(), "7");
  EXPECT_EQ(Variant(45000.5).AsDateTime(), TDateTime(45000.5));
  EXPECT_EQ(VarType(VarAsType(Variant(300), varWord)), varWord);

  struct Bad {
    Variant value;
    TVarType to;
  };
  // Values outside the target's range, NaN to Integer included, raise the overflow error rather
  // than a cast error.
  const Bad overflows[] = {
      {Variant(300), varByte},         {Variant(-1), varWord},
      {Variant(-1), varUInt64},        {Variant(1e300), varInt64},
      {Variant(NAN), varInteger},      {Variant(1e300), varSingle},
      {Variant(1e300), varCurrency},   {Variant(UINT64_MAX), varInt64},
      {Variant(INT64_MAX), varCurrency},
  };
  for (const Bad& b : overflows) {
    EXPECT_THROW(VarAsType(b.value, b.to), EVariantOverflowError) << VarTypeAsText(b.to);
  }
  // Text that does not parse, including a comma decimal under the US settings from SetUp and a
  // doubled sign, raises a cast error. So do Null, array and Error variants.
  const Bad casts[] = {
      {Null(), varInteger},  {Variant("abc"), varDouble}, {Variant("1,5"), varDouble},
      {Variant("+-1"), varDouble}, {VarArrayOf({1}), varInteger},
      {Variant::FromError(1), varInteger},
  };
  for (const Bad& b : casts) {
    EXPECT_THROW(VarAsType(b.value, b.to), EVariantTypeCastError) << VarTypeAsText(b.to);
  }
  // The overflow message names the source as Integer because 300 was stored as varInteger.
  try {
    VarAsType(Variant(300), varByte);
  } catch (const EVariantOverflowError& e) {
    EXPECT_EQ(e.Message(), "Overflow while converting variant of type (Integer) into type (Byte)");
  }
}

}  // namespace
}  // namespace quillmar
