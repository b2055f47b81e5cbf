// The Name=Value text form of a message: writing on every send, reading of
// whatever a peer hands us.
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Convert.h>

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillmar {

namespace {

// Codes 1 to 32 end an unquoted item and are skipped between items. Code 0
// is an ordinary character: texts are length-counted, never terminated.
constexpr bool IsBlank(char c) noexcept { return static_cast<unsigned char>(c) - 1u < 32u; }

constexpr bool ForcesQuotes(char c) noexcept { return IsBlank(c) || c == '"' || c == '|'; }

bool NeedsQuotes(std::string_view value) noexcept {
  for (const char c : value) {
    if (ForcesQuotes(c)) return true;
  }
  return false;
}

// ---- writing ---------------------------------------------------------------

template <class Int>
void AppendInt(std::string& out, Int value) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

// Appends "|" and name=value, the whole item quoted when the value asks for it.
void AppendItem(std::string& out, std::string_view nameEq, std::string_view value) {
  out += '|';
  if (!NeedsQuotes(value)) {
    out += nameEq;
    out += value;
    return;
  }
  out += '"';
  out += nameEq;
  for (std::size_t q = value.find('"'); q != std::string_view::npos; q = value.find('"')) {
    out.append(value.data(), q + 1);
    out += '"';
    value.remove_prefix(q + 1);
  }
  out += value;
  out += '"';
}

template <class Int>
void AppendIntItem(std::string& out, std::string_view nameEq, Int value) {
  out += '|';
  out += nameEq;
  AppendInt(out, value);
}

}  // namespace

void TQuillmarMessage::AppendAsString(std::string& Out) const {
  Out.reserve(Out.size() + 192 + FDispatchID.size() + FMsgText.size() + FDetails.size() +
              FThreadName.size() + FAppName.size() + FComputerName.size() + FTypeName.size() +
              FCategory.size());
  Out += "MsgType=";
  AppendInt(Out, FMsgType);
  AppendIntItem(Out, "MsgContent=", FMsgContent);
  if (!FDispatchID.empty()) AppendItem(Out, "DispatchID=", FDispatchID);
  AppendItem(Out, "MsgText=", FMsgText);
  if (!FDetails.empty()) AppendItem(Out, "Details=", FDetails);
  AppendIntItem(Out, "TimeStamp=", FTimeStamp.Date);
  Out += '.';
  AppendInt(Out, FTimeStamp.Time);
  AppendIntItem(Out, "ProcessID=", FProcessID);
  AppendItem(Out, "ThreadName=", FThreadName);
  AppendItem(Out, "AppName=", FAppName);
  AppendItem(Out, "ComputerName=", FComputerName);
  if (!FTypeName.empty()) AppendItem(Out, "TypeName=", FTypeName);
  if (!FCategory.empty()) AppendItem(Out, "Category=", FCategory);
  if ((FCategoryColor & 0xFFFFFF) != 0xFFFFFF)
    AppendIntItem(Out, "CategoryColor=", static_cast<std::int32_t>(FCategoryColor));
  if ((FCategoryFontColor & 0xFFFFFF) != 0)
    AppendIntItem(Out, "CategoryFontColor=", static_cast<std::int32_t>(FCategoryFontColor));
}

// ---- reading ---------------------------------------------------------------

namespace {

// Walks '|'-delimited text item by item in one pass. A quoted item with
// doubled quotes is unescaped into a scratch buffer, so the view Next()
// returns is valid until the following call.
class DelimitedReader {
 public:
  explicit DelimitedReader(std::string_view text) : FText(text) { SkipBlanks(); }

  // A "|" at the very end stands for one more, empty item; having no "=" it
  // would be ignored, so it is not produced.
  bool Next(std::string_view& item) {
    if (FPos >= FText.size()) return false;
    item = FText[FPos] == '"' ? ReadQuoted() : ReadPlain();
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == '|') {
      ++FPos;
      SkipBlanks();
    }
    return true;
  }

 private:
  void SkipBlanks() noexcept {
    while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
  }

  std::string_view ReadPlain() noexcept {
    const std::size_t start = FPos;
    while (FPos < FText.size() && !IsBlank(FText[FPos]) && FText[FPos] != '|') ++FPos;
    return FText.substr(start, FPos - start);
  }

  // Up to the next quote that is not doubled; an unterminated quote runs to
  // the end. Each byte is looked at once, so the work is linear.
  std::string_view ReadQuoted() {
    constexpr auto npos = std::string_view::npos;
    std::size_t q = FText.find('"', ++FPos);
    if (q == npos || !IsDoubled(q)) {
      const std::string_view item = FText.substr(FPos, q - FPos);
      FPos = q == npos ? FText.size() : q + 1;
      return item;
    }
    FScratch.clear();
    do {
      FScratch.append(FText.substr(FPos, q + 1 - FPos));  // keeps one quote of the pair
      FPos = q + 2;
      q = FText.find('"', FPos);
    } while (q != npos && IsDoubled(q));
    FScratch.append(FText.substr(FPos, q - FPos));
    FPos = q == npos ? FText.size() : q + 1;
    return FScratch;
  }

  bool IsDoubled(std::size_t quote) const noexcept {
    return quote + 1 < FText.size() && FText[quote + 1] == '"';
  }

  std::string_view FText;
  std::size_t FPos = 0;
  std::string FScratch;
};

enum class Field {
  None, MsgType, MsgContent, DispatchID, MsgText, Details, ProcessID, ThreadName, AppName,
  ComputerName, TypeName, Category, CategoryColor, CategoryFontColor
};

struct FieldName {
  std::string_view name;
  Field field;
};

// TimeStamp is not here: it is recognised in exact case only, before this table.
constexpr FieldName kFieldNames[] = {
    {"MsgType", Field::MsgType},         {"MsgContent", Field::MsgContent},
    {"DispatchID", Field::DispatchID},   {"MsgText", Field::MsgText},
    {"Details", Field::Details},         {"ProcessID", Field::ProcessID},
    {"ThreadName", Field::ThreadName},   {"AppName", Field::AppName},
    {"ComputerName", Field::ComputerName}, {"TypeName", Field::TypeName},
    {"Category", Field::Category},       {"CategoryColor", Field::CategoryColor},
    {"CategoryFontColor", Field::CategoryFontColor},
};

constexpr char AsciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Field names match ignoring ASCII letter case, as published names do elsewhere.
Field FindField(std::string_view name) noexcept {
  for (const auto& f : kFieldNames) {
    if (EqualsIgnoringCase(name, f.name)) return f.field;
  }
  return Field::None;
}

std::int32_t IntOrZero(std::string_view s) noexcept {
  std::int32_t v = 0;
  return TryStrToInt(s, v) ? v : 0;
}

// "Date.Time"; the time part is read from at most 20 characters. Without a
// dot the stamp stays 0.0. Bytes stand in for characters here: a time part
// whose first 20 bytes are not all ASCII digits fails either way.
TTimeStamp ParseTimeStamp(std::string_view value) noexcept {
  const std::size_t dot = value.find('.');
  if (dot == std::string_view::npos) return {};
  TTimeStamp ts;
  ts.Date = IntOrZero(value.substr(0, dot));
  ts.Time = IntOrZero(value.substr(dot + 1, 20));
  return ts;
}

}  // namespace

void TQuillmarMessage::SetAsString(std::string_view Text) {
  if (Text.starts_with("<BOM>")) {
    Text.remove_prefix(5);
    if (Text.size() >= 5 && EqualsIgnoringCase(Text.substr(Text.size() - 5), "<EOM>"))
      Text.remove_suffix(5);
  }
  Clear();
  DelimitedReader reader(Text);
  std::string_view item;
  while (reader.Next(item)) {
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = item.substr(0, eq);
    const std::string_view value = item.substr(eq + 1);
    if (name == "TimeStamp") {
      FTimeStamp = ParseTimeStamp(value);
      continue;
    }
    switch (FindField(name)) {
      case Field::None: break;
      case Field::MsgType: SetMsgType(StrToInt(value)); break;
      case Field::MsgContent: SetMsgContent(StrToInt(value)); break;
      case Field::DispatchID: FDispatchID.assign(value); break;
      case Field::MsgText: FMsgText.assign(value); break;
      case Field::Details: FDetails.assign(value); break;
      case Field::ProcessID: FProcessID = StrToUInt(value); break;
      case Field::ThreadName: FThreadName.assign(value); break;
      case Field::AppName: FAppName.assign(value); break;
      case Field::ComputerName: FComputerName.assign(value); break;
      case Field::TypeName: FTypeName.assign(value); break;
      case Field::Category: FCategory.assign(value); break;
      case Field::CategoryColor: FCategoryColor = TColor(StrToInt(value)); break;
      case Field::CategoryFontColor: FCategoryFontColor = TColor(StrToInt(value)); break;
    }
  }
}

}  // namespace quillmar
