#include "RtfReader.h"

#include <quillmar/rtl/Unicode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quillmar::demo {
namespace {

// Windows-1252's letters in 0x80..0x9F; the rest of the page is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char32_t FromCp1252(unsigned char Byte) {
  return Byte >= 0x80 && Byte < 0xA0 ? kCp1252High[Byte - 0x80] : Byte;
}

// Exact match by linear search; a matching word such as "fonttbl" marks the rest of its group as
// skipped.
bool IsSkippedDestination(std::string_view Word) {
  static constexpr std::string_view kSkipped[] = {
      "fonttbl", "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf",
      "footer", "footerl", "footerr", "footerf", "footnote", "object", "fldinst", "listtable",
      "listoverridetable", "rsidtbl", "generator", "themedata", "colorschememapping",
      "datastore", "latentstyles", "xmlnstbl", "filetbl", "revtbl", "annotation", "nonshppict",
      "shp", "bkmkstart", "bkmkend", "xe", "tc"};
  return std::find(std::begin(kSkipped), std::end(kSkipped), Word) != std::end(kSkipped);
}

struct TGroupState {
  bool Bold = false, Italic = false, Underline = false;
  int FontSize = 0;
  int ColorIndex = -1;
  int UnicodeSkip = 1;
  bool Skip = false;
  bool ColorTable = false;
};

// Either Word with an optional signed parameter, or, for a control symbol, the single character
// after the backslash; that character is 0 when the backslash ends the input.
struct TControl {
  std::string Word;  // empty for a control symbol
  char Symbol = 0;
  bool HasParam = false;
  long Param = 0;
};

class TReader {
 public:
  explicit TReader(std::string_view In) : FIn(In) {}

  TRtfDocument Read() {
    // Leading whitespace is allowed; the first other character must begin "{\rtf", so the loop's
    // first character is always the opening brace.
    FPos = FIn.find_first_not_of(" \t\r\n");
    if (FPos == std::string_view::npos || FIn.substr(FPos, 5) != "{\\rtf")
      throw ERtfError("not an RTF document");
    while (FPos < FIn.size()) {
      const char c = FIn[FPos++];
      if (c == '{') {
        if (FStack.size() >= kRtfMaxDepth) throw ERtfError("groups nested too deeply");
        FStack.push_back(FState);
      } else if (c == '}') {
        // The stack is never empty here: the loop starts with a push and stops as soon as a pop
        // empties it.
        FState = FStack.back();
        FStack.pop_back();
        if (FStack.empty()) break;  // the document's group is closed: the rest is not read
      } else if (c == '\\') {
        Control(ReadControl());
      } else if (c != '\r' && c != '\n') {
        Text(static_cast<unsigned char>(c));
      }
    }
    if (!FStack.empty())
      throw ERtfError("document ends inside " + std::to_string(FStack.size()) + " open group(s)");
    // A high surrogate still pending at the end becomes U+FFFD. An empty final paragraph is
    // dropped, while empty paragraphs made by \par are kept.
    FlushSurrogate();
    if (!FParagraph.Runs.empty()) FDoc.Paragraphs.push_back(std::move(FParagraph));
    return std::move(FDoc);
  }

 private:
  TControl ReadControl() {
    TControl c;
    if (FPos >= FIn.size()) return c;
    if (!std::isalpha(static_cast<unsigned char>(FIn[FPos]))) {
      c.Symbol = FIn[FPos++];
      return c;
    }
    while (FPos < FIn.size() && std::isalpha(static_cast<unsigned char>(FIn[FPos])))
      if (c.Word.size() < 32) c.Word += FIn[FPos++]; else ++FPos;
    bool negative = false;
    // A '-' counts as the sign only when a digit follows it; otherwise it is left to be read as
    // text.
    if (FPos + 1 < FIn.size() && FIn[FPos] == '-' &&
        std::isdigit(static_cast<unsigned char>(FIn[FPos + 1]))) {
      negative = true;
      ++FPos;
    }
    while (FPos < FIn.size() && std::isdigit(static_cast<unsigned char>(FIn[FPos]))) {
      c.HasParam = true;
      // The value saturates at 1,000,000,000 instead of growing further.
      c.Param = std::min(c.Param * 10 + (FIn[FPos++] - '0'), 1'000'000'000L);
    }
    if (negative) c.Param = -c.Param;
    if (FPos < FIn.size() && FIn[FPos] == ' ') ++FPos;
    return c;
  }

  void Control(const TControl& C) {
    if (C.Word.empty()) return Symbol(C.Symbol);
    FSkipFallback = 0;  // a fallback is plain characters; a control word ends it
    if (C.Word == "bin") {
      // \binN skips N raw bytes; a negative N counts as 0, and N is capped at what remains of the
      // input. This runs before the Skip test so that binary bytes are never read as braces, even
      // inside a skipped group.
      FPos += std::min<std::size_t>(std::max(C.Param, 0L), FIn.size() - FPos);
      return;
    }
    if (FState.Skip) return;
    if (IsSkippedDestination(C.Word)) {
      FState.Skip = true;
    } else if (C.Word == "colortbl") {
      FState.ColorTable = true;
    } else if (FState.ColorTable) {
      ColorComponent(C);
    } else {
      Formatting(C);
    }
  }

  void ColorComponent(const TControl& C) {
    // Each component is clamped to 0..255 and placed into 0xRRGGBB: "\red255\green128\blue0;"
    // gives 0xFF8000.
    const auto part = static_cast<std::uint32_t>(std::clamp(C.Param, 0L, 255L));
    if (C.Word == "red") FColor = (FColor & 0x00FFFF) | part << 16;
    if (C.Word == "green") FColor = (FColor & 0xFF00FF) | part << 8;
    if (C.Word == "blue") FColor = (FColor & 0xFFFF00) | part;
    // An entry that ends at ';' with no component at all is stored as no colour.
    FColorSet = FColorSet || C.Word == "red" || C.Word == "green" || C.Word == "blue";
  }

  void Formatting(const TControl& C) {
    const std::string& w = C.Word;
    const bool on = !C.HasParam || C.Param != 0;
    if (w == "par") return NewParagraph();
    if (w == "line") return Emit('\n');
    if (w == "tab") return Emit('\t');
    if (w == "b") FState.Bold = on;
    else if (w == "i") FState.Italic = on;
    else if (w == "ul") FState.Underline = on;
    else if (w == "ulnone") FState.Underline = false;
    else if (w == "fs") FState.FontSize = C.HasParam ? std::clamp<int>(C.Param, 0, 3276) : 24;
    else if (w == "cf") FState.ColorIndex = static_cast<int>(std::max(C.Param, 0L));
    else if (w == "plain") FState = Plain(FState);
    else if (w == "uc") FState.UnicodeSkip = static_cast<int>(std::clamp(C.Param, 0L, 8L));
    else if (w == "u") Unicode(C.Param);
    else if (w == "emdash") Emit(0x2014);
    else if (w == "endash") Emit(0x2013);
    else if (w == "lquote") Emit(0x2018);
    else if (w == "rquote") Emit(0x2019);
    else if (w == "ldblquote") Emit(0x201C);
    else if (w == "rdblquote") Emit(0x201D);
    else if (w == "bullet") Emit(0x2022);
  }

  // \plain: the character formatting back to the view's own.
  static TGroupState Plain(TGroupState S) {
    S.Bold = S.Italic = S.Underline = false;
    S.FontSize = 0;
    S.ColorIndex = -1;
    return S;
  }

  void Symbol(char S) {
    // "\*" marks the rest of its group as skipped.
    if (S == '*') {
      FState.Skip = true;
    } else if (S == '\'') {
      // Only hex digits belong to the escape: a cut-short one leaves the
      // brace after it alone.
      std::size_t digits = 0;
      // Example: "\'4}" has one hex digit, so no character is produced, the '4' is consumed, and
      // the '}' still closes its group.
      while (digits < 2 && FPos + digits < FIn.size() &&
             std::isxdigit(static_cast<unsigned char>(FIn[FPos + digits])))
        ++digits;
      if (digits == 2)
        Text(static_cast<unsigned char>(std::stoi(std::string(FIn.substr(FPos, 2)), nullptr, 16)));
      FPos += digits;
    } else if (S == '\\' || S == '{' || S == '}') {
      Text(static_cast<unsigned char>(S));
    } else if (S == '~') {
      Char(0xA0);
    } else if (S == '_') {
      Char(0x2011);
    } else if (S == '\r' || S == '\n') {
      if (!FState.Skip) NewParagraph();
    }
  }

  void Unicode(long Param) {
    const auto unit = static_cast<char32_t>(Param < 0 ? Param + 65536 : Param) & 0xFFFF;
    // 0xD83D followed by 0xDE00 combine into 0x1F600. FHighSurrogate is cleared before Emit so
    // that Emit's flush does not also write U+FFFD.
    if (unit >= 0xDC00 && unit < 0xE000 && FHighSurrogate) {
      const char32_t high = FHighSurrogate;
      FHighSurrogate = 0;
      Emit(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
    } else if (unit >= 0xD800 && unit < 0xDC00) {
      // A second high half in a row turns the first one into U+FFFD.
      FlushSurrogate();
      FHighSurrogate = unit;
    } else {
      Emit(unit >= 0xDC00 && unit < 0xE000 ? 0xFFFD : unit);
    }
    // The next UnicodeSkip plain characters are the fallback for readers without Unicode; Char
    // drops them.
    FSkipFallback = FState.UnicodeSkip;
  }

  // One character of the document, as a byte of its code page.
  void Text(unsigned char Byte) {
    // Inside the colour table the only text is the ';' separators. Each one closes an entry, so
    // entry n is the one that \cfn refers to.
    if (FState.ColorTable && !FState.Skip) {
      if (Byte == ';') {
        FColors.push_back(FColorSet ? std::optional(FColor) : std::nullopt);
        FColor = 0;
        FColorSet = false;
      }
      return;
    }
    Char(FromCp1252(Byte));
  }

  void Char(char32_t C) {
    if (FSkipFallback > 0) {
      --FSkipFallback;
      return;
    }
    Emit(C);
  }

  void Emit(char32_t C) {
    if (FState.Skip || FState.ColorTable) return;
    FlushSurrogate();
    if ((C < 0x20 && C != '\t' && C != '\n') || C == 0x7F) return;
    TRtfRun format;
    format.Bold = FState.Bold;
    format.Italic = FState.Italic;
    format.Underline = FState.Underline;
    format.FontSize = FState.FontSize;
    // An index past the table, or one naming an entry with no components, leaves the run without a
    // colour.
    if (FState.ColorIndex >= 0 && static_cast<std::size_t>(FState.ColorIndex) < FColors.size())
      format.Color = FColors[FState.ColorIndex];
    auto& runs = FParagraph.Runs;
    if (runs.empty() || !SameFormat(runs.back(), format)) runs.push_back(std::move(format));
    AppendUtf8(runs.back().Text, C);
  }

  void FlushSurrogate() {
    if (!FHighSurrogate) return;
    FHighSurrogate = 0;
    Emit(0xFFFD);
  }

  static bool SameFormat(const TRtfRun& A, const TRtfRun& B) {
    return A.Bold == B.Bold && A.Italic == B.Italic && A.Underline == B.Underline &&
           A.FontSize == B.FontSize && A.Color == B.Color;
  }

  void NewParagraph() {
    FlushSurrogate();
    FDoc.Paragraphs.push_back(std::move(FParagraph));
    FParagraph = {};
  }

  std::string_view FIn;
  std::size_t FPos = 0;
  std::vector<TGroupState> FStack;
  TGroupState FState;
  TRtfDocument FDoc;
  TRtfParagraph FParagraph;
  std::vector<std::optional<std::uint32_t>> FColors;
  std::uint32_t FColor = 0;
  bool FColorSet = false;
  int FSkipFallback = 0;
  char32_t FHighSurrogate = 0;
};

}  // namespace

TRtfDocument ReadRtf(std::string_view Rtf) { return TReader(Rtf).Read(); }

std::string PlainText(const TRtfParagraph& Paragraph) {
  std::string out;
  for (const TRtfRun& r : Paragraph.Runs) out += r.Text;
  return out;
}

}  // namespace quillmar::demo
