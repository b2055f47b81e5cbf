// The page descriptions' RTF reader: what each construct becomes, and what
// it rejects.
#include "RtfReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar::demo {
namespace {

// Paragraph texts, runs marked as [b], [i], [u], [fsN], [#RRGGBB] ... [/].
std::string Describe(const TRtfDocument& Doc) {
  // Paragraphs are prefixed with "|", so an empty paragraph shows as "||" and a document with no
  // paragraphs describes as an empty string.
  std::string out;
  for (const TRtfParagraph& p : Doc.Paragraphs) {
    out += "|";
    for (const TRtfRun& r : p.Runs) {
      std::string marks;
      if (r.Bold) marks += "b";
      if (r.Italic) marks += "i";
      if (r.Underline) marks += "u";
      // A font size of 0 counts as unset and adds no mark.
      if (r.FontSize) marks += "fs" + std::to_string(r.FontSize);
      if (r.Color) {
        char hex[8];
        // The colour is written as six hex digits after "#". The buffer holds the "#", six digits
        // and the terminator.
        std::snprintf(hex, sizeof hex, "#%06X", *r.Color);
        marks += hex;
      }
      // Runs with no formatting are copied bare. Formatted runs are wrapped, with marks in the
      // fixed order b, i, u, fs, colour.
      out += marks.empty() ? r.Text : "[" + marks + "]" + r.Text + "[/]";
    }
  }
  return out;
}

struct Case {
  const char* Name;
  const char* Rtf;
  const char* Expected;
};

const Case kCases[] = {
    {"PlainParagraphs", R"({\rtf1 One\par Two\par})", "|One|Two"},
    {"TextAfterLastParIsAParagraph", R"({\rtf1 One\par Two})", "|One|Two"},
    {"EmptyParagraphsStay", R"({\rtf1 A\par\par B})", "|A||B"},
    {"LineEndsInTheSourceAreNotText", "{\\rtf1 Sp\r\nlit\\par}", "|Split"},
    {"BackslashNewlineIsAParagraph", "{\\rtf1 A\\\nB}", "|A|B"},
    {"BoldItalicUnderline", R"({\rtf1 a\b b\i c\b0\ul d\ulnone\i0 e})",
     "|a[b]b[/][bi]c[/][iu]d[/]e"},
    {"GroupsRestoreFormatting", R"({\rtf1 {\b bold {\i both}} plain})",
     "|[b]bold [/][bi]both[/] plain"},
    {"PlainResetsCharacterFormatting", R"({\rtf1 \b\i\fs30 x\plain y})", "|[bifs30]x[/]y"},
    {"FontSize", R"({\rtf1 \fs18 small \fs40 big})", "|[fs18]small [/][fs40]big[/]"},
    {"ColourTable", R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green128\blue255;}\cf1 red\cf2 blue\cf0 auto})",
     "|[#FF0000]red[/][#0080FF]blue[/]auto"},
    {"ColourIndexBeyondTheTable", R"({\rtf1{\colortbl;\red1\green2\blue3;}\cf7 x})", "|x"},
    {"TabAndLine", R"({\rtf1 a\tab b\line c})", "|a\tb\nc"},
    {"EscapedSpecials", R"({\rtf1 \\ \{ \} x})", "|\\ { } x"},
    {"HexEscapeIsWindows1252", R"({\rtf1 caf\'e9 \'80 \'93q\'94})", "|caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
    {"HexEscapeCutShort", R"({\rtf1 a\'4})", "|a"},
    {"UnicodeSkipsOneFallback", R"({\rtf1 \u8212?x})", "|\xE2\x80\x94x"},
    {"UnicodeNegative", R"({\rtf1 \u-4064?})", "|\xEF\x80\xA0"},
    {"UnicodeFallbackCountFromUc", R"({\rtf1 \uc2\u233\'65\'65x})", "|\xC3\xA9x"},
    {"UnicodeSurrogatePair", R"({\rtf1 \u-10179?\u-8704?})", "|\xF0\x9F\x98\x80"},
    {"LoneSurrogateIsReplaced", R"({\rtf1 \u-10179?x})", "|\xEF\xBF\xBDx"},
    {"NamedPunctuation", R"({\rtf1 \emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})",
     "|\xE2\x80\x94\xE2\x80\x93\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2"},
    {"SkippedDestinations",
     R"({\rtf1{\fonttbl{\f0 Verdana;}}{\stylesheet{\s0 Normal;}}{\info{\title T}}{\*\generator G;}{\pict 0a0b}Body})",
     "|Body"},
    {"StarGroupIsSkipped", R"({\rtf1 a{\*\unknown hidden {nested}}b})", "|ab"},
    {"BinarySkipsItsBytes", "{\\rtf1 a{\\*\\blob\\bin3 }{x}b}", "|ab"},
    {"ControlCharactersDropped", "{\\rtf1 a\x01\x7F" "b}", "|ab"},
    {"TextAfterTheDocumentIgnored", R"({\rtf1 in} out)", "|in"},
    {"LeadingWhitespaceAllowed", "\r\n {\\rtf1 x}", "|x"},
    {"EmptyDocument", R"({\rtf1})", ""},
};

TEST(RtfReader, ReadsEachConstruct) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Describe(ReadRtf(c.Rtf)), c.Expected);
  }
}

// Each rejection must throw ERtfError carrying exactly the expected message. If no exception is
// thrown, the case fails as "accepted".
TEST(RtfReader, RejectsMalformedDocuments) {
  const Case kBad[] = {
      {"Empty", "", "not an RTF document"},
      {"NotRtf", "Hello {\\rtf1}", "not an RTF document"},
      {"MissingRtfWord", "{\\ansi text}", "not an RTF document"},
      {"UnclosedGroup", "{\\rtf1 {\\b bold}", "document ends inside 1 open group(s)"},
      {"UnclosedDocument", "{\\rtf1 text", "document ends inside 1 open group(s)"},
  };
  for (const Case& c : kBad) {
    SCOPED_TRACE(c.Name);
    try {
      ReadRtf(c.Rtf);
      ADD_FAILURE() << "accepted";
    } catch (const ERtfError& e) {
      EXPECT_STREQ(e.what(), c.Expected);
    }
  }
}

TEST(RtfReader, DepthIsBounded) {
  // The outer group plus kRtfMaxDepth inner groups reach depth kRtfMaxDepth + 1, which must throw.
  const std::string deep = "{\\rtf1 " + std::string(kRtfMaxDepth, '{') + "x" +
                           std::string(kRtfMaxDepth + 1, '}');
  EXPECT_THROW(ReadRtf(deep), ERtfError);
  // The outer group plus kRtfMaxDepth - 1 inner groups reach exactly kRtfMaxDepth, which is
  // accepted. So the limit counts the outer group.
  const std::string ok = "{\\rtf1 " + std::string(kRtfMaxDepth - 1, '{') + "x" +
                         std::string(kRtfMaxDepth, '}');
  EXPECT_EQ(Describe(ReadRtf(ok)), "|x");
}

TEST(RtfReader, PlainTextJoinsRuns) {
  const TRtfDocument doc = ReadRtf(R"({\rtf1 a{\b b}c})");
  ASSERT_EQ(doc.Paragraphs.size(), 1u);
  // The bold group splits the paragraph into three runs. PlainText joins them without separators.
  EXPECT_EQ(doc.Paragraphs[0].Runs.size(), 3u);
  EXPECT_EQ(PlainText(doc.Paragraphs[0]), "abc");
}

}  // namespace
}  // namespace quillmar::demo
