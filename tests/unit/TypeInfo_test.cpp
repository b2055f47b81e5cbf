/*
 * Checks the run-time type descriptors: built-in ordinals, enumerations given descriptors by
 * QUILLMAR_ENUM or QUILLMAR_ENUM_INFO, and subranges and sets built as constants. Set storage
 * starts at the range's low value rounded down to a multiple of 8, and an element's bit is its
 * ordinal minus that base. The raw SetInclude and SetContains functions and the TSet template must
 * agree on that layout bit for bit. Descriptors are constexpr, so several checks run in
 * static_assert.
 */
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/TypeInfo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace app {

// Declares the enumeration together with its descriptor; the set type below takes its members as
// elements.
QUILLMAR_ENUM(TBorderStyle, bsNone, bsSingle, bsSizeable)
QUILLMAR_SET(TBorderStyles, TBorderStyle)

// An existing scoped enumeration gets its descriptor after the fact.
enum class TAlign : int { alNone, alTop, alBottom };
QUILLMAR_ENUM_INFO(TAlign, alNone, alTop,
                   alBottom)

// 30 identifiers, so that a set over them needs four bytes.
QUILLMAR_ENUM(TWide, w00, w01, w02, w03, w04, w05, w06, w07, w08, w09, w10, w11, w12, w13, w14,
              w15, w16, w17, w18, w19, w20, w21, w22, w23, w24, w25, w26, w27, w28, w29)
QUILLMAR_SET(TWides, TWide)

QUILLMAR_SET(TCharSet, char)

}  // namespace app

namespace quillmar {
namespace {

using app::TBorderStyle;

// Descriptors are constants, usable at compile time.
static_assert(TypeInfo<TBorderStyle>()->Name == "TBorderStyle");
// Three identifiers give ordinals 0 to 2.
static_assert(TypeInfo<TBorderStyle>()->MaxValue == 2);
static_assert(TypeInfo<app::TBorderStyles>()->CompType == TypeInfo<TBorderStyle>());
static_assert(TypeInfo<bool>()->Kind == TTypeKind::tkEnumeration);
static_assert(app::TBorderStyles{app::bsNone, app::bsSizeable}.Contains(app::bsSizeable));
// Three members fit in one byte; a set over char has 256 members, which take 32 bytes.
static_assert(sizeof(app::TBorderStyles) == 1 && sizeof(app::TCharSet) == 32);

// Ordinals 10 to 20 of Byte, used by the layout checks below.
constexpr TTypeInfo kTens = SubrangeType("TTens", TypeInfo<std::uint8_t>(), 10, 20);
constexpr TTypeInfo kTensSet = SetType("TTensSet", &kTens);
// Ordinals 1 and 2 of TBorderStyle, a subrange of an enumeration.
constexpr TTypeInfo kUpper = SubrangeType("TUpper", TypeInfo<TBorderStyle>(), 1, 2);
constexpr TTypeInfo kUpperSet = SetType("TUpperSet", &kUpper);
// 250 to 255 lies inside the byte that starts at 248.
constexpr TTypeInfo kHigh = SubrangeType("THigh", TypeInfo<std::uint8_t>(), 250, 255);
constexpr TTypeInfo kHighSet = SetType("THighSet", &kHigh);

TEST(TypeInfo, DescriptorsOfBuiltInTypes) {
  struct Row {
    PTypeInfo info;
    const char* name;
    TTypeKind kind;
    int size;
    std::int64_t low, high;
  };
  // TAlign reports 4 bytes, the size of its int underlying type. char reports AnsiChar with range
  // 0 to 255, even though char is signed here.
  const Row rows[] = {
      {TypeInfo<bool>(), "Boolean", TTypeKind::tkEnumeration, 1, 0, 1},
      {TypeInfo<std::int8_t>(), "ShortInt", TTypeKind::tkInteger, 1, -128, 127},
      {TypeInfo<std::uint8_t>(), "Byte", TTypeKind::tkInteger, 1, 0, 255},
      {TypeInfo<std::int16_t>(), "SmallInt", TTypeKind::tkInteger, 2, -32768, 32767},
      {TypeInfo<std::uint16_t>(), "Word", TTypeKind::tkInteger, 2, 0, 65535},
      {TypeInfo<std::int32_t>(), "Integer", TTypeKind::tkInteger, 4, INT32_MIN, INT32_MAX},
      {TypeInfo<std::uint32_t>(), "Cardinal", TTypeKind::tkInteger, 4, 0, UINT32_MAX},
      {TypeInfo<std::int64_t>(), "Int64", TTypeKind::tkInt64, 8, INT64_MIN, INT64_MAX},
      {TypeInfo<char>(), "AnsiChar", TTypeKind::tkChar, 1, 0, 255},
      {TypeInfo<char16_t>(), "Char", TTypeKind::tkWChar, 2, 0, 65535},
      {TypeInfo<app::TAlign>(), "TAlign", TTypeKind::tkEnumeration, 4, 0, 2},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.info->Name, r.name);
    EXPECT_EQ(r.info->Kind, r.kind) << r.name;
    EXPECT_EQ(r.info->OrdSize, r.size) << r.name;
    EXPECT_EQ(r.info->MinValue, r.low) << r.name;
    EXPECT_EQ(r.info->MaxValue, r.high) << r.name;
    EXPECT_TRUE(r.info->IsOrdinal()) << r.name;
  }
  EXPECT_EQ(TypeInfo<double>()->Kind, TTypeKind::tkFloat);
  // double has a descriptor but is not ordinal.
  EXPECT_FALSE(TypeInfo<double>()->IsOrdinal());
}

TEST(TypeInfo, EnumNamesAndValues) {
  const PTypeInfo border = TypeInfo<TBorderStyle>();
  EXPECT_EQ(GetEnumName(border, app::bsSizeable), "bsSizeable");
  EXPECT_EQ(GetEnumName(TypeInfo<app::TAlign>(), 1), "alTop");  // blanks and line breaks trimmed
  EXPECT_EQ(GetEnumName(TypeInfo<app::TAlign>(), 2), "alBottom");
  // When the ordinal has no identifier, or the type is not an enumeration, the decimal number is
  // returned.
  EXPECT_EQ(GetEnumName(border, 3), "3");  // no identifier: the ordinal
  EXPECT_EQ(GetEnumName(border, -1), "-1");
  EXPECT_EQ(GetEnumName(TypeInfo<std::int32_t>(), -42), "-42");
  EXPECT_EQ(GetEnumName(TypeInfo<bool>(), 1), "True");
  EXPECT_EQ(GetEnumName(TypeInfo<bool>(), 0), "False");
  // For Boolean, any nonzero ordinal reads as True.
  EXPECT_EQ(GetEnumName(TypeInfo<bool>(), 7), "True");

  // A Boolean-like enumeration starting below zero reads as a Boolean.
  constexpr TTypeInfo longBool = detail::OrdinalType(TTypeKind::tkEnumeration, "LongBool", 4,
                                                     INT32_MIN, INT32_MAX);
  EXPECT_TRUE(IsBooleanType(&longBool));
  EXPECT_EQ(GetEnumName(&longBool, -1), "True");
  EXPECT_FALSE(IsBooleanType(border));

  // Lookup ignores letter case and returns -1 when no identifier matches; an integer type parses
  // the digits instead.
  EXPECT_EQ(GetEnumValue(border, "BSSINGLE"), 1);
  EXPECT_EQ(GetEnumValue(border, "bsMissing"), -1);
  EXPECT_EQ(GetEnumValue(TypeInfo<bool>(), "true"), 1);
  EXPECT_EQ(GetEnumValue(TypeInfo<std::int32_t>(), "17"), 17);
  EXPECT_EQ(GetEnumValue(TypeInfo<std::int32_t>(), "x"), -1);
  // A subrange names only its own part of the base's identifiers.
  EXPECT_EQ(GetEnumName(&kUpper, 0), "bsNone");
  EXPECT_EQ(GetEnumValue(&kUpper, "bsNone"), -1);
  EXPECT_EQ(GetEnumValue(&kUpper, "bsSizeable"), 2);
  EXPECT_EQ(kUpper.EnumBase(), border);
}

std::vector<std::uint8_t> Bytes(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return {p, p + n};
}

TEST(TypeInfo, SetStorageLayout) {
  // Elements 10..20: base 8, element 10 is bit 2 of the first byte.
  EXPECT_EQ(SetBaseOrdinal(&kTensSet), 8);
  ASSERT_EQ(SetStorageSize(&kTensSet), 2u);
  std::uint8_t tens[2] = {};
  SetInclude(&kTensSet, tens, 10);
  SetInclude(&kTensSet, tens, 20);
  SetInclude(&kTensSet, tens, 9);   // outside the range: not stored
  SetInclude(&kTensSet, tens, 21);
  // 10 - 8 = 2 sets bit 2 of byte 0 (0x04), and 20 - 8 = 12 sets bit 4 of byte 1 (0x10).
  EXPECT_EQ(Bytes(tens, 2), (std::vector<std::uint8_t>{0x04, 0x10}));
  EXPECT_TRUE(SetContains(&kTensSet, tens, 20));
  EXPECT_FALSE(SetContains(&kTensSet, tens, 9));
  SetExclude(&kTensSet, tens, 10);
  EXPECT_EQ(tens[0], 0);

  // Sizes: whole bytes from base to the byte of High, three rounded to four.
  EXPECT_EQ(SetStorageSize(TypeInfo<app::TBorderStyles>()), 1u);
  EXPECT_EQ(SetStorageSize(TypeInfo<app::TWides>()), 4u);
  EXPECT_EQ(SetStorageSize(TypeInfo<app::TCharSet>()), 32u);
  EXPECT_EQ(SetStorageSize(&kHighSet), 1u);
  // 250 rounds down to 248, and 255 falls in that same byte.
  EXPECT_EQ(SetBaseOrdinal(&kHighSet), 248);
  EXPECT_EQ(SetStorageSize(TypeInfo<TBorderStyle>()), 0u);  // not a set
  // A descriptor that is not a set has no storage, and SetContains answers false for it.
  EXPECT_FALSE(SetContains(TypeInfo<TBorderStyle>(), tens, 11));

  // A subrange of an enumeration keeps the enumeration's ordinals as bits.
  std::uint8_t upper = 0;
  SetInclude(&kUpperSet, &upper, app::bsSizeable);
  // The subrange 1..2 has base 0, so bsSizeable at ordinal 2 is bit 2.
  EXPECT_EQ(upper, 0x04);
}

TEST(TypeInfo, TSetMatchesTheStorageLayout) {
  app::TCharSet chars{'\t', 'A'};
  // Tab is 9, which is byte 1, bit 1; 'A' is 65, which is byte 8, bit 1.
  EXPECT_EQ(chars.Data()[1], 0x02);         // #9
  EXPECT_EQ(chars.Data()[65 / 8], 1u << 1);  // 'A'
  EXPECT_TRUE(SetContains(TypeInfo<app::TCharSet>(), chars.Data(), 'A'));
  EXPECT_TRUE(chars.Contains('\t'));
  EXPECT_FALSE(chars.Contains('B'));
  // char is signed here; codes above 127 still land on their own bit.
  app::TCharSet high{static_cast<char>(200)};
  // 200 is byte 25, bit 0.
  EXPECT_EQ(high.Data()[200 / 8], 1u << (200 % 8));
  EXPECT_TRUE(high.Contains(static_cast<char>(200)));

  app::TWides wides{app::w00, app::w29};
  // w00 is bit 0 of byte 0, and w29 is bit 5 of byte 3, which is 0x20.
  EXPECT_EQ(Bytes(wides.Data(), 4), (std::vector<std::uint8_t>{0x01, 0, 0, 0x20}));

  app::TBorderStyles styles;
  EXPECT_TRUE(styles.Empty());
  styles.Include(app::bsNone).Include(app::bsSizeable);
  // bsNone is bit 0 and bsSizeable is bit 2: 0x01 | 0x04.
  EXPECT_EQ(styles.Data()[0], 0x05);
  const app::TBorderStyles single{app::bsSingle};
  // Plus is union, minus is difference and star is intersection, each working on the stored bits.
  EXPECT_EQ((styles + single).Data()[0], 0x07);
  EXPECT_EQ((styles - app::TBorderStyles{app::bsNone}).Data()[0], 0x04);
  EXPECT_TRUE((styles * single).Empty());
  styles.Exclude(app::bsNone);
  EXPECT_EQ(styles, app::TBorderStyles{app::bsSizeable});
  // Out-of-range values neither set bits nor read as members.
  styles.Include(static_cast<TBorderStyle>(7));
  EXPECT_EQ(styles.Data()[0], 0x04);
  EXPECT_FALSE(styles.Contains(static_cast<TBorderStyle>(7)));
}

TEST(TypeInfo, BadRunTimeDeclarationsAreRejected) {
  // SetType over a 16-bit base throws, as do a subrange that reaches past Byte's 255 and a
  // subrange of a non-ordinal base.
  EXPECT_THROW(SetType("Wide", TypeInfo<std::uint16_t>()), EInvalidOperation);
  EXPECT_THROW(SubrangeType("Bad", TypeInfo<std::uint8_t>(), 5, 300), EInvalidOperation);
  EXPECT_THROW(SubrangeType("Bad", TypeInfo<double>(), 0, 1), EInvalidOperation);
  // An identifier list carrying "= 3" is rejected, and so is a list with empty entries.
  EXPECT_THROW(detail::SplitIdentifiers<2>("a, b = 3"), EInvalidOperation);
  EXPECT_THROW(detail::SplitIdentifiers<2>("a,,"), EInvalidOperation);
}

}  // namespace
}  // namespace quillmar
