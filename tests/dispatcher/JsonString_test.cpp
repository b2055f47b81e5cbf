// JSON strings of the log files: peers' text escaped where JSON needs it and
// invalid UTF-8 replaced, whatever mix of plain runs and special bytes.
#include <gtest/gtest.h>

#include <string>

#include "TextFormat.h"

namespace quillmar::dispatcher {
namespace {

// Each case pairs a peer's text with the exact JSON string, quotes included, that must be appended
// for it.
struct Case {
  const char* Name;
  std::string Text;
  std::string Json;
};

const Case kCases[] = {
    {"Plain", "disk almost full", "\"disk almost full\""},
    {"Empty", "", "\"\""},
    {"QuoteAndBackslash", "a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
    {"ShortEscapes", "1\n2\r3\t4\b5\f", "\"1\\n2\\r3\\t4\\b5\\f\""},
    {"OtherControls", std::string("\x01x\x1F", 3) + std::string(1, '\0'),
     "\"\\u0001x\\u001F\\u0000\""},
    {"DeleteIsKept", "a\x7F", "\"a\x7F\""},
    {"ValidMultiByteKept", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82\""},
    {"ReplacementCharacterKept", "x\xEF\xBF\xBDy", "\"x\xEF\xBF\xBDy\""},
    {"InvalidBytesReplaced", "a\xFF" "b\xC0\xAF", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"SurrogateReplaced", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"CutSequenceAtTheEnd", "ok\xE2\x82", "\"ok\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"SpecialsAfterLongRuns", "0123456789abcdef\n0123456789\xFF\"x",
     "\"0123456789abcdef\\n0123456789\xEF\xBF\xBD\\\"x\""},
    {"EscapeAfterMultiByte", "\xC3\xA9\"", "\"\xC3\xA9\\\"\""},
};

TEST(JsonStringTest, EscapesWhatJsonNeedsAndReplacesInvalidUtf8) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // The prefix shows that the string is appended and nothing before it is touched.
    std::string out = "prefix:";
    AppendJsonString(out, c.Text);
    EXPECT_EQ(out, "prefix:" + c.Json);
  }
}

}  // namespace
}  // namespace quillmar::dispatcher
