/*
 * Checks the text-to-integer conversions. A table of texts runs through TryStrToInt, which must
 * report whether each one parses and, when it does, give the expected value. Further checks cover
 * the 64-bit and unsigned variants at their limits, and the raising and defaulting forms on bad
 * text.
 */
#include <quillmar/rtl/Convert.h>
#include <quillmar/rtl/Exceptions.h>

#include <gtest/gtest.h>

namespace quillmar {
namespace {

struct IntCase {
  const char* text;
  bool ok;
  std::int32_t value;
};

TEST(Convert, StrToIntAcceptsSignDecimalAndHexOnly) {
  // A '$' or '0x' prefix reads hex as 32 bits, so $FFFFFFFF gives -1, while $100000000 needs a
  // ninth digit and fails; decimal 2147483648 is one past INT32_MAX and fails.
  const IntCase cases[] = {
      {"0", true, 0},           {"42", true, 42},         {"-42", true, -42},
      {"+7", true, 7},          {"$FF", true, 255},       {"0x1f", true, 31},
      {"$FFFFFFFF", true, -1},  {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"", false, 0},           {"-", false, 0},
      {"$", false, 0},          {"12a", false, 0},        {" 1", false, 0},
      {"1.5", false, 0},        {"$100000000", false, 0}, {"99999999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(Convert, WideAndUnsignedRanges) {
  std::int64_t i64 = 0;
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", i64));
  EXPECT_EQ(i64, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", i64));
  std::uint32_t u = 0;
  EXPECT_TRUE(TryStrToUInt("4294967295", u));
  EXPECT_EQ(u, 4294967295u);
  EXPECT_FALSE(TryStrToUInt("-1", u));
  EXPECT_FALSE(TryStrToUInt("4294967296", u));
}

TEST(Convert, StrToIntRaisesConvertErrorWithTheText) {
  try {
    StrToInt("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
  EXPECT_EQ(StrToIntDef("x", 9), 9);
}

}  // namespace
}  // namespace quillmar
