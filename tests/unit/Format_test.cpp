/*
 * Tests Format, which fills a format string from a list of TVarRec arguments. It first checks at
 * compile time which tag each C++ argument type gets. Most tests then run tables of format,
 * arguments and expected text through ExpectRows under the United States settings. The cases cover
 * integers, index and star specifiers, strings measured in UTF-16 units, decimal rounding in n and
 * m, fixed, scientific and general forms, and locale separators and currency layouts. They also
 * cover the exact messages of EConvertError, and check that FormatAppend, FormatNumberN and
 * FormatMoney agree with Format.
 */
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// Each argument kind lands in its own tag, so the letters can tell them apart.
using V = TVarRec::TVarType;
// Construction and VType work in constant expressions. An int16 widens to vtInteger, unsigned
// values become vtCardinal, and both double and long double become vtExtended. char and char16_t
// both become vtChar, and a char16_t pointer is refused at compile time.
static_assert(TVarRec(3).VType() == V::vtInteger);
static_assert(TVarRec(std::int16_t{3}).VType() == V::vtInteger);
static_assert(TVarRec(3u).VType() == V::vtCardinal);
static_assert(TVarRec(std::int64_t{3}).VType() == V::vtInt64);
static_assert(TVarRec(3LL).VType() == V::vtInt64);
static_assert(TVarRec(std::uint64_t{3}).VType() == V::vtUInt64);
static_assert(TVarRec(2.5).VType() == V::vtExtended);
static_assert(TVarRec(2.5L).VType() == V::vtExtended);
static_assert(TVarRec(Currency(1)).VType() == V::vtCurrency);
static_assert(TVarRec(u'x').VType() == V::vtChar);
static_assert(TVarRec('x').VType() == V::vtChar);
static_assert(TVarRec(true).VType() == V::vtBoolean);
static_assert(TVarRec("text").VType() == V::vtString);
static_assert(TVarRec(nullptr).VType() == V::vtPointer);
static_assert(TVarRec(static_cast<const void*>(nullptr)).VType() == V::vtPointer);
static_assert(!std::is_constructible_v<TVarRec, const char16_t*>);

const TFormatSettings& Us() {
  // The settings are built once on first call and shared by every row and test.
  static const TFormatSettings s = TFormatSettings::UnitedStates();
  return s;
}

struct Row {
  const char* fmt;
  std::vector<TVarRec> args;
  const char* expected;
};

// Each row catches EConvertError, so a row that throws fails with its format text and the later
// rows still run.
void ExpectRows(const std::vector<Row>& rows, const TFormatSettings& s = Us()) {
  for (const auto& r : rows) {
    try {
      EXPECT_EQ(Format(r.fmt, r.args, s), r.expected) << "format: " << r.fmt;
    } catch (const EConvertError& e) {
      ADD_FAILURE() << "format: " << r.fmt << " raised " << e.what();
    }
  }
}

TEST(Format, IntegersSignsWidthsAndHex) {
  // %d prints unsigned 64-bit values as unsigned. %u reinterprets by argument size: int -1 gives
  // 4294967295 and int64 -1 gives 2^64-1. Precision pads digits with zeros after the sign, and
  // width pads with spaces without ever cutting the text.
  ExpectRows({
      {"%d items of %s", {3, "apples"}, "3 items of apples"},
      {"%d", {std::numeric_limits<std::int32_t>::min()}, "-2147483648"},
      {"%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
      {"%d", {std::numeric_limits<std::int64_t>::max()}, "9223372036854775807"},
      {"%d", {4294967295u}, "4294967295"},
      {"%u", {4294967295u}, "4294967295"},
      {"%u", {-1}, "4294967295"},
      {"%u", {std::int64_t{-1}}, "18446744073709551615"},
      {"%d", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
      {"%u", {std::uint16_t{65535}}, "65535"},
      {"$%x", {255u}, "$FF"},
      {"$%x", {0u}, "$0"},
      {"$%x", {0xFFFFFFFFu}, "$FFFFFFFF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%X", {std::int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
      {"%.5d", {-12}, "-00012"},
      {"%.3x", {10}, "00A"},
      {"%.1d", {123}, "123"},
      {"[%5d]", {42}, "[   42]"},
      {"[%-5d]", {42}, "[42   ]"},
      {"[%2d]", {12345}, "[12345]"},
      {"%s = %d", {"100%", 1}, "100% = 1"},
      {"%d%%", {50}, "50%"},
  });
}

TEST(Format, IndexAndStarTakeTheirValuesFromTheList) {
  // After "%1:s", a plain %s goes on from index 2, giving "b c a". A "*" takes the next list value
  // as width or precision, and a negative width left-justifies. In "[%*.*f]" with 7, 1 and 2.25,
  // the value 2.25 rounds to 2.3. Unused arguments are ignored.
  ExpectRows({
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s %0:s", {"a", "b", "c"}, "b c a"},
      {"[%*d]", {5, 42}, "[   42]"},
      {"[%-*d]", {5, 42}, "[42   ]"},
      {"[%*d]", {-5, 42}, "[42   ]"},
      {"%.*f", {3, 2.5}, "2.500"},
      {"[%*.*f]", {7, 1, 2.25}, "[    2.3]"},
      {"%*:s", {2, "x", "y"}, "y"},
      {"%0:s%0:s", {"ab"}, "abab"},
      {"%s", {"used", "extra"}, "used"},
  });
}

TEST(Format, StringsCharactersAndPointers) {
  const std::string owned = "owned";
  // A null const char* prints nothing. A lone surrogate prints U+FFFD. %p prints uppercase hex
  // padded to eight digits and uses more digits when needed.
  ExpectRows({
      {"%s", {owned}, "owned"},
      {"%s", {std::string_view("view")}, "view"},
      {"%s", {static_cast<const char*>(nullptr)}, ""},
      {"%.2s", {"abc"}, "ab"},
      {"%.0s", {"abc"}, ""},
      {"[%5s]", {"ab"}, "[   ab]"},
      {"[%-5s]", {"ab"}, "[ab   ]"},
      // Widths and precisions count UTF-16 units: "é" one, "😀" two, never half of one.
      {"[%3s]", {"é"}, "[  é]"},
      {"[%3s]", {"😀"}, "[ 😀]"},
      {"[%.1s]", {"😀x"}, "[]"},
      {"[%.2s]", {"😀x"}, "[😀]"},
      {"[%.2s]", {"éèx"}, "[éè]"},
      {"%s", {u'é'}, "é"},
      {"%s", {u'\u20AC'}, "\u20AC"},
      {"%s", {u'\xD800'}, "\uFFFD"},
      {"%s", {'A'}, "A"},
      {"%p", {nullptr}, "00000000"},
      {"%p", {reinterpret_cast<const void*>(std::uintptr_t{0x1234ab})}, "001234AB"},
      {"%p", {reinterpret_cast<const void*>(std::uintptr_t{0x123456789a})}, "123456789A"},
  });
}

TEST(Format, NumberNRoundsOnDecimalDigitsTiesAwayFromZero) {
  // The n form groups thousands and defaults to two decimals. Precisions -1, 19 and 25 fall back
  // to two, while 18 is kept. Ties are judged on the decimal digits of the stored value, so 2.675L
  // rounds up but the double 2.675 does not.
  ExpectRows({
      {"%.*n", {2, 3.14159L}, "3.14"},
      {"%.*n", {1, 1234567.891L}, "1,234,567.9"},
      {"%.*n", {1, 1234567.891}, "1,234,567.9"},
      {"%.*n", {0, 2.5L}, "3"},
      {"%.*n", {0, -2.5L}, "-3"},
      {"%.*n", {0, 0.5L}, "1"},
      {"%.*n", {0, 1.5L}, "2"},
      {"%.*n", {0, 0.49L}, "0"},
      {"%.*n", {-1, 1234.5L}, "1,234.50"},
      {"%.*n", {25, 1234.5L}, "1,234.50"},
      {"%.*n", {19, 1234.5L}, "1,234.50"},
      {"%.*n", {18, 0.125L}, "0.125000000000000000"},
      {"%.*n", {2, 999.995L}, "1,000.00"},  // the decimal digits say tie: up
      {"%.*n", {2, 2.675L}, "2.68"},
      {"%.*n", {2, 2.675}, "2.67"},         // the double lies below 2.675
      {"%.*n", {2, 1.005L}, "1.01"},
      {"%.*n", {2, 1.005}, "1.00"},
      {"%.*n", {2, -0.001L}, "0.00"},        // rounds to zero: no sign
      {"%.*n", {2, -0.0L}, "0.00"},
      {"%.*n", {1, 0.05L}, "0.1"},
      {"%.*n", {3, 0.0005L}, "0.001"},
      {"%.*n", {2, 1e-20L}, "0.00"},
      {"%.*n", {18, 1e-18L}, "0.000000000000000001"},
      {"%.*n", {0, 999.5L}, "1,000"},
      {"%.*n", {0, 100.0L}, "100"},
      {"%.*n", {2, 0.0L}, "0.00"},
      {"%n", {1234.5}, "1,234.50"},
  });
}

TEST(Format, NumberNKeepsEighteenDigitsThenGoesGeneral) {
  // Fixed form holds up to 18 integer digits. Once the value or its rounding reaches 19 digits,
  // the output switches to general form with E: 999999999999999999.5 rounds to 10^18 and prints as
  // "1E18". Width still pads INF.
  ExpectRows({
      {"%.*n", {18, 1.0L / 3}, "0.333333333333333333"},
      {"%.*n", {4, 123456789012345.6789L}, "123,456,789,012,345.6790"},
      {"%.*n", {2, 999999999999999999.0L}, "999,999,999,999,999,999.00"},
      {"%.*n", {0, 123456789012345678.0L}, "123,456,789,012,345,678"},
      {"%.*n", {2, 999999999999999999.5L}, "1E18"},  // rounding adds the 19th digit
      {"%.*n", {2, 1e18L}, "1E18"},
      {"%.*n", {2, -1234567890123456789.0L}, "-1.23456789012345679E18"},
      {"%.*n", {2, 1e300L}, "1E300"},
      {"%.*n", {2, 1e4000L}, "1E4000"},
      {"%.*n", {2, std::numeric_limits<long double>::infinity()}, "INF"},
      {"%.*n", {2, -std::numeric_limits<long double>::infinity()}, "-INF"},
      {"%.*n", {2, std::numeric_limits<long double>::quiet_NaN()}, "NAN"},
      {"[%6n]", {std::numeric_limits<long double>::infinity()}, "[   INF]"},
  });
}

TEST(Format, MoneyUsesCurrencyPatternsAndIsExactForCurrency) {
  // A Currency value counts four implied decimals, so 12345678 is 1234.5678 and prints as
  // $1,234.57. Halves round away from zero: -49 is -0.0049 and gives $0.00 with no parentheses,
  // while -50 gives ($0.01). The int64 extremes print without overflow. Precision 25 falls back to
  // two decimals, while 6 pads past the four stored decimals.
  ExpectRows({
      {"%m", {Currency(12345678)}, "$1,234.57"},
      {"%m", {Currency(-12345678)}, "($1,234.57)"},
      {"%m", {1234.5678L}, "$1,234.57"},
      {"%m", {-1234.5678}, "($1,234.57)"},
      {"%m", {Currency(12350)}, "$1.24"},
      {"%m", {Currency(-12350)}, "($1.24)"},
      {"%m", {Currency(12349)}, "$1.23"},
      {"%m", {Currency(-49)}, "$0.00"},
      {"%m", {Currency(-50)}, "($0.01)"},
      {"%m", {Currency(std::numeric_limits<std::int64_t>::max())}, "$922,337,203,685,477.58"},
      {"%m", {Currency(std::numeric_limits<std::int64_t>::min())}, "($922,337,203,685,477.58)"},
      {"%.4m", {Currency(12345678)}, "$1,234.5678"},
      {"%.0m", {Currency(12345678)}, "$1,235"},
      {"%.6m", {Currency(1)}, "$0.000100"},
      {"%.25m", {Currency(12345678)}, "$1,234.57"},
      {"%.*m", {-1, Currency(12345678)}, "$1,234.57"},
      {"[%12m]", {Currency(-10000)}, "[     ($1.00)]"},
      {"%.4n", {Currency(std::numeric_limits<std::int64_t>::min())}, "-922,337,203,685,477.5808"},
      {"%f", {Currency(-15000)}, "-1.50"},
  });
}

TEST(Format, FixedScientificAndGeneral) {
  // %f defaults to two decimals and goes general from 1E19. %e defaults to 15 significant digits,
  // drops trailing zeros after the precision, and always shows a signed three-digit exponent. A
  // precision above 18 falls back to 15. %g uses exponent form below 0.00001 and for large values.
  ExpectRows({
      {"%f", {2.5}, "2.50"},
      {"%.0f", {0.5}, "1"},
      {"%.3f", {-1234.5678L}, "-1234.568"},
      {"%f", {1e19L}, "1E19"},
      {"%e", {1000.0}, "1.00000000000000E+003"},
      {"%.3e", {12345.678}, "1.23E+004"},
      {"%.2e", {-0.00012345}, "-1.2E-004"},
      {"%.0e", {5.0}, "5E+000"},
      {"%e", {0.0}, "0.00000000000000E+000"},
      {"%.25e", {1.5}, "1.50000000000000E+000"},
      {"%.18e", {1.0L / 3}, "3.33333333333333333E-001"},
      {"%E", {1e-300L}, "1.00000000000000E-300"},
      {"%g", {1234.5}, "1234.5"},
      {"%g", {100.0}, "100"},
      {"%g", {1e20}, "1E20"},
      {"%g", {0.00001}, "0.00001"},
      {"%g", {0.000001}, "1E-6"},
      {"%g", {-1.5e-7}, "-1.5E-7"},
      {"%g", {123456789012345678.0L}, "1.23456789012346E17"},
      {"%g", {1.0L / 3}, "0.333333333333333"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%g", {0.0}, "0"},
      {"%g", {Currency(12345678)}, "1234.5678"},
  });
}

TEST(Format, LocaleSeparatorsAndCurrencyPatternsReachTheText) {
  // Copying the United States settings and changing five fields shows that every one of those
  // fields reaches the output. %e and %g take the decimal separator as well.
  TFormatSettings de = TFormatSettings::UnitedStates();
  de.DecimalSeparator = ",";
  de.ThousandSeparator = ".";
  de.CurrencyString = "\u20AC";
  de.CurrencyFormat = 3;
  de.NegCurrFormat = 8;
  ExpectRows({{"%.*n", {2, 1234567.891}, "1.234.567,89"},
              {"%m", {Currency(12345678)}, "1.234,57 \u20AC"},
              {"%m", {Currency(-12345678)}, "-1.234,57 \u20AC"},
              {"%e", {1000.0}, "1,00000000000000E+003"},
              {"%g", {2.5}, "2,5"}},
             de);

  TFormatSettings fr = de;
  // Width counts characters. "1 234 567,89" with U+202F is 12 characters, so width 14 adds two
  // spaces even though the text has more bytes.
  fr.ThousandSeparator = "\u202F";  // three bytes, one character
  ExpectRows({{"[%14.2n]", {1234567.891}, "[  1\u202F234\u202F567,89]"}}, fr);

  // Every placement code, the symbol a word.
  const char* const negative[] = {"(X1.00)", "-X1.00",  "X-1.00",  "X1.00-",  "(1.00X)", "-1.00X",
                                  "1.00-X",  "1.00X-",  "-1.00 X", "-X 1.00", "1.00 X-", "X 1.00-",
                                  "X -1.00", "1.00- X", "(X 1.00)", "(1.00 X)"};
  const char* const positive[] = {"X1.00", "1.00X", "X 1.00", "1.00 X"};
  TFormatSettings s = TFormatSettings::UnitedStates();
  s.CurrencyString = "X";
  // Each array index is the NegCurrFormat or CurrencyFormat code that should give that text.
  for (int code = 0; code < 16; ++code) {
    s.NegCurrFormat = code;
    EXPECT_EQ(Format("%m", {Currency(-10000)}, s), negative[code]) << code;
  }
  for (int code = 0; code < 4; ++code) {
    s.CurrencyFormat = code;
    EXPECT_EQ(Format("%m", {Currency(10000)}, s), positive[code]) << code;
  }
}

TEST(Format, MismatchUnknownOrMissingRaiseConvertError) {
  struct Bad {
    const char* fmt;
    std::vector<TVarRec> args;
    const char* message;
  };
  // A missing value, including one for "*", gives "No argument for format". A wrong type, an
  // unknown letter, a trailing lone "%", or a width or precision that is too large gives the
  // second message. Both messages quote the whole format.
  const Bad rows[] = {
      {"%s and %s", {"x"}, "No argument for format '%s and %s'"},
      {"%s", {}, "No argument for format '%s'"},
      {"%*d", {5}, "No argument for format '%*d'"},
      {"%d items", {"abc"}, "Format '%d items' invalid or incompatible with argument"},
      {"%d", {2.5}, "Format '%d' invalid or incompatible with argument"},
      {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
      {"%x", {false}, "Format '%x' invalid or incompatible with argument"},
      {"%u", {Currency(1)}, "Format '%u' invalid or incompatible with argument"},
      {"%f", {3}, "Format '%f' invalid or incompatible with argument"},
      {"%.*n", {2, 3}, "Format '%.*n' invalid or incompatible with argument"},
      {"%m", {u'x'}, "Format '%m' invalid or incompatible with argument"},
      {"%s", {3}, "Format '%s' invalid or incompatible with argument"},
      {"%s", {nullptr}, "Format '%s' invalid or incompatible with argument"},
      // s takes strings and characters only; a Boolean is no text.
      {"%s is on", {true}, "Format '%s is on' invalid or incompatible with argument"},
      {"%.1s", {false}, "Format '%.1s' invalid or incompatible with argument"},
      {"%p", {3}, "Format '%p' invalid or incompatible with argument"},
      {"%k", {1}, "Format '%k' invalid or incompatible with argument"},
      {"100%", {}, "Format '100%' invalid or incompatible with argument"},
      {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
      {"%-", {1}, "Format '%-' invalid or incompatible with argument"},
      {"%*d", {"x", 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%*d", {2.0, 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%1000001d", {1}, "Format '%1000001d' invalid or incompatible with argument"},
      {"%.1000001d", {1}, "Format '%.1000001d' invalid or incompatible with argument"},
      {"%*d", {std::int64_t{1} << 40, 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%99999999999999999999d", {1}, "Format '%99999999999999999999d' invalid or incompatible with argument"},
  };
  for (const auto& r : rows) {
    try {
      // Format must throw here, so reaching the next line counts as a failure.
      Format(r.fmt, r.args, Us());
      ADD_FAILURE() << "no error for " << r.fmt;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

TEST(Format, AppendReusesTheBufferAndHelpersAgreeWithFormat) {
  std::string out = "x=";
  const TVarRec args[] = {42};
  // FormatAppend adds to the existing text instead of replacing it, so two calls leave "x=42;42".
  FormatAppend(out, "%d;", args, Us());
  FormatAppend(out, "%d", args, Us());
  EXPECT_EQ(out, "x=42;42");

  const long double values[] = {0, 2.5L, -2.5L, 3.14159L, 1234567.891L, -0.004L, 1e18L, 1e-7L};
  for (const long double v : values) {
    // Precisions -1 and 19 check that the helper applies the same fallback as the format string.
    for (const int p : {-1, 0, 1, 2, 18, 19}) {
      EXPECT_EQ(FormatNumberN(v, p, Us()), Format("%.*n", {p, v}, Us())) << static_cast<double>(v) << " " << p;
    }
  }
  for (const std::int64_t c : {std::int64_t{0}, std::int64_t{12345678}, std::int64_t{-12345678}, std::int64_t{-49}}) {
    EXPECT_EQ(FormatMoney(Currency(c), Us()), Format("%m", {Currency(c)}, Us())) << c;
  }
}

}  // namespace
}  // namespace quillmar
