/*
 * Checks the UTF-8 and UTF-16 conversion helpers against fixed tables. Each Case pairs a UTF-8
 * byte string with the UTF-16 text it must decode to. The same table also checks Utf16Length, so
 * the counted length and the decoded size cannot drift apart. The reverse direction is checked on
 * surrogate pairs and lone surrogates, and AppendUtf8 on the code points at each encoded-length
 * boundary and just past the valid range.
 */
#include <quillmar/rtl/Unicode.h>

#include <gtest/gtest.h>

#include <string>

namespace quillmar {
namespace {

// One decoding expectation; Name only feeds SCOPED_TRACE so that a failing row can be found inside
// the shared loop.
struct Case {
  const char* Name;
  std::string Utf8;
  std::u16string Utf16;
};

// Ill-formed input becomes one U+FFFD per maximal subpart: a truncated but
// otherwise valid prefix is one replacement; a byte that can never start or
// continue that sequence is one of its own.
const Case kCases[] = {
    {"Ascii", "Viewer", u"Viewer"},
    {"TwoAndThreeBytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
    {"FourBytesMakeAPair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
    {"LoneContinuation", "a\x80" "b", u"a\uFFFD" "b"},
    {"TruncatedThreeByteAtEnd", "\xE2\x82", u"\uFFFD"},
    {"TruncatedThreeByteBeforeAscii", "\xE2\x82" "A", u"\uFFFD" "A"},
    {"TruncatedFourByte", "\xF0\x9F\x98" "x", u"\uFFFD" "x"},
    {"OverlongTwoByte", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"OverlongThreeByte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"BeyondU10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"InvalidLeadBytes", "\xF5\xFF", u"\uFFFD\uFFFD"},
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    {"Empty", "", u""},
};

TEST(Unicode, Utf8ToUtf16ReplacesEachMaximalSubpart) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Utf8ToUtf16(c.Utf8), c.Utf16);
    // Utf16Length must agree with the real conversion's unit count, replacements included; for
    // example, the BeyondU10FFFF row must count four units because each of its four bytes becomes
    // a replacement of its own.
    EXPECT_EQ(Utf16Length(c.Utf8), c.Utf16.size());
  }
}

TEST(Unicode, Utf16ToUtf8JoinsPairsAndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(u"a\u00E9\u20AC"), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D"), "\xEF\xBF\xBD");                  // high at the end
  EXPECT_EQ(Utf16ToUtf8(u"\xDE00x"), "\xEF\xBF\xBDx");                // low alone
  // A low surrogate followed by a high one is not a pair, so each is replaced on its own, giving
  // two replacement sequences.
  EXPECT_EQ(Utf16ToUtf8(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // reversed pair
}

TEST(Unicode, AppendUtf8EncodesEveryLengthBoundary) {
  const struct {
    char32_t CodePoint;
    std::string Expected;
  } cases[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xD800, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    // Starting from a non-empty string checks that AppendUtf8 appends to what is there rather than
    // overwriting it.
    std::string out = "x";
    AppendUtf8(out, c.CodePoint);
    EXPECT_EQ(out, "x" + c.Expected) << std::hex << static_cast<unsigned>(c.CodePoint);
  }
  std::string nul;
  // Code point zero must still append one NUL byte; the expected value is built with
  // std::string(1, '\0') because a string literal would stop at the NUL.
  AppendUtf8(nul, 0);
  EXPECT_EQ(nul, std::string(1, '\0'));
}

}  // namespace
}  // namespace quillmar
