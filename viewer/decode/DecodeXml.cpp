// XML details as a tree: elements, their attributes, text and comments.
// A small non-validating reader: well-formed nesting is all it asks for, and
// anything else cannot be shown, with the line where reading stopped.
#include <algorithm>
#include <string>

#include "DetailsView.h"

namespace quillmar::viewer {

namespace {

// Walks FText once with the cursor FPos. FOpen is the stack of open element names, and its size is
// the depth given to each node. FError carries a helper's reason up to Read, which adds the line
// number. FPos and FOpen are never reset, so each reader serves a single Read call.
class TXmlReader {
 public:
  explicit TXmlReader(std::string_view Text) : FText(Text) {}

  // Reads the whole text into View.Nodes; the reason on failure.
  bool Read(TDetailsView& View, std::string& Error) {
    // Add writes through FView, so it has to point at View before any text or markup is read.
    FView = &View;
    bool root = false;
    while (FPos < FText.size()) {
      if (FText[FPos] != '<') {
        // ReadText fails only on non-blank text while no element is open, before or after the
        // root.
        if (!ReadText()) return Fail("text outside the root element", Error);
        continue;
      }
      if (!ReadMarkup(root)) return Fail(FError, Error);
      // This is checked after each piece of markup, not after each node, so one start tag with
      // many attributes can push Nodes past kMaxViewRows before reading stops. Stopping here
      // reports success with the nodes read so far and skips the closing checks below.
      if (View.Nodes.size() > kMaxViewRows) {
        View.Truncated = true;
        return true;
      }
    }
    if (!FOpen.empty()) return Fail("element <" + FOpen.back() + "> is not closed", Error);
    if (!root) return Fail("no root element", Error);
    return true;
  }

 private:
  bool Fail(const std::string& Why, std::string& Error) {
    const auto line = 1 + std::count(FText.begin(), FText.begin() + static_cast<std::ptrdiff_t>(
                                                                    std::min(FPos, FText.size())),
                                     '\n');
    Error = Why + " (line " + std::to_string(line) + ")";
    return false;
  }
  int Depth() const { return static_cast<int>(FOpen.size()); }
  void Add(std::string Text, int Depth, TNodeRole Role) {
    FView->Nodes.push_back({std::move(Text), Depth, Role});
  }
  bool Starts(std::string_view What) const { return FText.compare(FPos, What.size(), What) == 0; }

  // Text up to the next "<": kept (trimmed) inside an element, allowed only
  // as blanks outside.
  bool ReadText() {
    // When no '<' follows, find gives npos and the min turns it into the end of the text, so the
    // rest is read as text.
    const std::size_t end = std::min(FText.find('<', FPos), FText.size());
    const std::string text = Trim(FText.substr(FPos, end - FPos));
    FPos = end;
    if (text.empty()) return true;
    if (FOpen.empty()) return false;
    Add(Unescape(text), Depth(), TNodeRole::nrText);
    return true;
  }

  bool ReadMarkup(bool& Root) {
    // The longer prefixes are tested before "<!" because they share it. Comments, "<?...?>" and
    // "<!...>" are taken at any depth, even outside the root; CDATA is not.
    if (Starts("<!--")) return ReadUntil("-->", TNodeRole::nrComment, 4);
    if (Starts("<![CDATA[")) {
      if (FOpen.empty()) return Error("CDATA outside the root element");
      return ReadUntil("]]>", TNodeRole::nrText, 9);
    }
    if (Starts("<?")) return ReadUntil("?>", TNodeRole::nrDeclaration, 2);
    if (Starts("<!")) return ReadUntil(">", TNodeRole::nrDeclaration, 2);
    if (Starts("</")) return ReadEndTag();
    // Root is set by any start tag, self-closing ones too, so "<a/><b/>" fails here at <b>.
    if (FOpen.empty() && Root) return Error("a second root element");
    Root = true;
    return ReadStartTag();
  }

  // Skip is the opener's length, and the search starts past it, so "<!-->" finds no "-->" and
  // fails. The content is trimmed but not unescaped.
  bool ReadUntil(std::string_view End, TNodeRole Role, std::size_t Skip) {
    const std::size_t end = FText.find(End, FPos + Skip);
    if (end == std::string_view::npos) return Error("markup is not closed");
    Add(Trim(FText.substr(FPos + Skip, end - FPos - Skip)), Depth(), Role);
    FPos = end + End.size();
    return true;
  }

  bool ReadStartTag() {
    // This skips the '<'. The element takes the depth before it opens, and its attributes take one
    // deeper.
    ++FPos;
    const std::string name = ReadName();
    if (name.empty()) return Error("a tag without a name");
    const int depth = Depth();
    Add(name, depth, TNodeRole::nrElement);
    for (;;) {
      SkipBlanks();
      if (FPos >= FText.size()) return Error("tag <" + name + "> is not closed");
      if (Starts("/>")) {
        FPos += 2;
        return true;
      }
      if (FText[FPos] == '>') {
        ++FPos;
        // An element opening at depth kMaxXmlDepth fails, while a self-closing one there is never
        // pushed and passes.
        if (Depth() >= kMaxXmlDepth) return Error("elements nest too deep");
        FOpen.push_back(name);
        return true;
      }
      // Anything but "/>", ">" or a valid attribute fails inside ReadAttribute. For example, "<a
      // b>" fails with an attribute without a value.
      if (!ReadAttribute(depth + 1)) return false;
    }
  }

  bool ReadAttribute(int Depth) {
    const std::string name = ReadName();
    SkipBlanks();
    if (name.empty() || FPos >= FText.size() || FText[FPos] != '=') {
      return Error("an attribute without a value");
    }
    ++FPos;
    SkipBlanks();
    if (FPos >= FText.size() || (FText[FPos] != '"' && FText[FPos] != '\'')) {
      return Error("an attribute value without quotes");
    }
    const char quote = FText[FPos++];
    // There is no escape for the quote. The value ends at the next matching quote, and the other
    // quote kind may appear inside it.
    const std::size_t end = FText.find(quote, FPos);
    if (end == std::string_view::npos) return Error("an attribute value is not closed");
    Add(name + " = " + Unescape(FText.substr(FPos, end - FPos)), Depth, TNodeRole::nrAttribute);
    FPos = end + 1;
    return true;
  }

  bool ReadEndTag() {
    FPos += 2;
    const std::string name = ReadName();
    SkipBlanks();
    if (FPos >= FText.size() || FText[FPos] != '>') return Error("an end tag is not closed");
    ++FPos;
    // The name must equal the innermost open one exactly. "</>" reads an empty name and never
    // matches.
    if (FOpen.empty() || FOpen.back() != name) {
      return Error("</" + name + "> does not close " +
                   (FOpen.empty() ? std::string("any element") : "<" + FOpen.back() + ">"));
    }
    FOpen.pop_back();
    return true;
  }

  // This stops at blanks and at markup characters, so it returns an empty name when FPos already
  // sits on one.
  std::string ReadName() {
    const std::size_t start = FPos;
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/' || c == '=' ||
          c == '<' || c == '"' || c == '\'') {
        break;
      }
      ++FPos;
    }
    return std::string(FText.substr(start, FPos - start));
  }

  void SkipBlanks() {
    while (FPos < FText.size() &&
           (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\r' || FText[FPos] == '\n')) {
      ++FPos;
    }
  }

  bool Error(std::string Why) {
    FError = std::move(Why);
    return false;
  }

  static std::string Trim(std::string_view Text) {
    const std::size_t first = Text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = Text.find_last_not_of(" \t\r\n");
    return std::string(Text.substr(first, last - first + 1));
  }

  // The five named entities; others stay as written.
  static std::string Unescape(std::string_view Text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
      bool replaced = false;
      if (Text[i] == '&') {
        for (const auto& [name, c] : kEntities) {
          if (Text.compare(i, name.size(), name) == 0) {
            out += c;
            i += name.size() - 1;
            replaced = true;
            break;
          }
        }
      }
      if (!replaced) out += Text[i];
    }
    return out;
  }

  // This is a view, not a copy: Details must outlive the reader, as it does inside DecodeXml.
  std::string_view FText;
  std::size_t FPos = 0;
  std::vector<std::string> FOpen;
  std::string FError;
  TDetailsView* FView = nullptr;
};

}  // namespace

TDetailsView DecodeXml(std::string_view Details) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkXml;
  std::string error;
  // On failure the nodes read so far are dropped and only the reason is shown.
  if (!TXmlReader(Details).Read(view, error)) return CannotShow("cannot show the XML: " + error);
  return view;
}

}  // namespace quillmar::viewer
