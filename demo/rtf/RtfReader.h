// RtfReader: the page descriptions of the message generator, read from RTF.
//
// A small reader for the part of RTF that descriptions use: paragraphs
// (\par), line breaks (\line), tabs (\tab), bold, italic and underline
// (\b, \i, \ul and their "0" forms, \ulnone), font size (\fsN, half
// points), the colour table (\colortbl) with \cfN, \plain, the escapes
// \\ \{ \} \~ \'hh (Windows-1252) and \uN with its \ucN fallback, and \binN.
// Groups keep their formatting; destinations that hold no text (font and
// style tables, document information, pictures, \* groups ...) are skipped
// with everything inside them. Everything else is ignored.
//
//   const TRtfDocument doc = ReadRtf(bytes);      // throws ERtfError
//   for (const TRtfParagraph& p : doc.Paragraphs) ...
//
// Text comes out as UTF-8 without control characters other than '\t' and
// '\n' (a \line). No Qt: the window turns the result into its text view.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::demo {

// A malformed document: no "{\rtf" at its start, braces that do not pair
// up, groups nested deeper than the reader follows.
class ERtfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TRtfRun {
  std::string Text;  // UTF-8
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int FontSize = 0;                   // half points; 0: the view's own size
  std::optional<std::uint32_t> Color;  // 0xRRGGBB; none: the view's text colour
  friend bool operator==(const TRtfRun&, const TRtfRun&) = default;
};

struct TRtfParagraph {
  std::vector<TRtfRun> Runs;  // neighbouring runs never share a format
};

struct TRtfDocument {
  // The text after the last \par is a paragraph of its own when it is not
  // empty.
  std::vector<TRtfParagraph> Paragraphs;
};

inline constexpr int kRtfMaxDepth = 200;

TRtfDocument ReadRtf(std::string_view Rtf);

// The text of a paragraph, its runs joined.
std::string PlainText(const TRtfParagraph& Paragraph);

}  // namespace quillmar::demo
