// The Name=Value text form of a message: writing on every send, reading of
// whatever a peer hands us.
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Convert.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "PacketItems.h"

namespace quillmar {

namespace {

// A value with a blank (codes 1 to 32; code 0 is an ordinary character:
// texts are length-counted, never terminated), a quote or a bar is quoted.
constexpr bool ForcesQuotes(char c) noexcept { return IsItemBlank(c) || c == '"' || c == '|'; }

constexpr auto kForcesQuotes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = ForcesQuotes(static_cast<char>(c));
  return table;
}();

bool NeedsQuotes(std::string_view value) noexcept {
  for (const char c : value) {
    if (kForcesQuotes[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

// ---- writing ---------------------------------------------------------------

// Every send writes this text, so it is written in two passes: first what
// quoting adds to each value, which bounds the size, then every byte
// through a pointer into a buffer resized once, rather than a capacity
// check in every append.

constexpr std::size_t kIntChars = 11;  // "-2147483648"

// The names and the characters around them and the numbers, at most.
constexpr std::size_t kFixedChars = [] {
  constexpr std::string_view kNames[] = {
      "MsgType=",   "|MsgContent=", "|DispatchID=",   "|MsgText=",  "|Details=",
      "|TimeStamp=", ".",           "|ProcessID=",    "|ThreadName=", "|AppName=",
      "|ComputerName=", "|TypeName=", "|Category=", "|CategoryColor=", "|CategoryFontColor="};
  std::size_t size = 0;
  for (const std::string_view name : kNames) size += name.size();
  constexpr std::size_t kIntegers = 7;
  return size + kIntChars * kIntegers;
}();

// What quoting adds to a value: nothing when it goes as it is, else its two
// quotes and one more for each quote inside.
std::size_t QuotingExtra(std::string_view value) noexcept {
  if (!NeedsQuotes(value)) return 0;
  std::size_t quotes = 0;
  for (const char c : value) quotes += c == '"';
  return 2 + quotes;
}

class TTextWriter {
 public:
  explicit TTextWriter(char* At) noexcept : FAt(At) {}
  char* At() const noexcept { return FAt; }

  void Put(char c) noexcept { *FAt++ = c; }
  void Put(std::string_view text) noexcept {
    if (text.empty()) return;
    std::memcpy(FAt, text.data(), text.size());
    FAt += text.size();
  }
  // Out of line, as PutItem: one copy of the code serves every item, and
  // code the processor has to fetch costs more than a call.
  [[gnu::noinline]] void PutIntItem(std::string_view barNameEq, std::int64_t value) noexcept {
    Put(barNameEq);
    FAt = std::to_chars(FAt, FAt + kIntChars, value).ptr;
  }
  // "|" and name=value, the whole item quoted when Extra (QuotingExtra of
  // the value) says so.
  [[gnu::noinline]] void PutItem(std::string_view nameEq, std::string_view value,
                                 std::size_t extra) noexcept {
    Put('|');
    if (extra == 0) {
      Put(nameEq);
      Put(value);
      return;
    }
    Put('"');
    Put(nameEq);
    for (std::size_t q = value.find('"'); q != std::string_view::npos; q = value.find('"')) {
      Put(value.substr(0, q + 1));
      Put('"');
      value.remove_prefix(q + 1);
    }
    Put(value);
    Put('"');
  }

 private:
  char* FAt;
};

}  // namespace

void TQuillmarMessage::AppendAsString(std::string& Out) const {
  const std::size_t dispatchID = QuotingExtra(FDispatchID), msgText = QuotingExtra(FMsgText),
                    details = QuotingExtra(FDetails), threadName = QuotingExtra(FThreadName),
                    appName = QuotingExtra(FAppName), computerName = QuotingExtra(FComputerName),
                    typeName = QuotingExtra(FTypeName), category = QuotingExtra(FCategory);
  const std::size_t start = Out.size();
  Out.resize(start + kFixedChars + FDispatchID.size() + FMsgText.size() + FDetails.size() +
             FThreadName.size() + FAppName.size() + FComputerName.size() + FTypeName.size() +
             FCategory.size() + dispatchID + msgText + details + threadName + appName +
             computerName + typeName + category);
  TTextWriter w(Out.data() + start);
  w.PutIntItem("MsgType=", FMsgType);
  w.PutIntItem("|MsgContent=", FMsgContent);
  if (!FDispatchID.empty()) w.PutItem("DispatchID=", FDispatchID, dispatchID);
  w.PutItem("MsgText=", FMsgText, msgText);
  if (!FDetails.empty()) w.PutItem("Details=", FDetails, details);
  w.PutIntItem("|TimeStamp=", FTimeStamp.Date);
  w.PutIntItem(".", FTimeStamp.Time);
  w.PutIntItem("|ProcessID=", FProcessID);
  w.PutItem("ThreadName=", FThreadName, threadName);
  w.PutItem("AppName=", FAppName, appName);
  w.PutItem("ComputerName=", FComputerName, computerName);
  if (!FTypeName.empty()) w.PutItem("TypeName=", FTypeName, typeName);
  if (!FCategory.empty()) w.PutItem("Category=", FCategory, category);
  if ((FCategoryColor & 0xFFFFFF) != 0xFFFFFF)
    w.PutIntItem("|CategoryColor=", static_cast<std::int32_t>(FCategoryColor));
  if ((FCategoryFontColor & 0xFFFFFF) != 0)
    w.PutIntItem("|CategoryFontColor=", static_cast<std::int32_t>(FCategoryFontColor));
  Out.resize(static_cast<std::size_t>(w.At() - Out.data()));
}

// ---- reading ---------------------------------------------------------------

namespace {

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

}  // namespace

void TQuillmarMessage::SetAsString(std::string_view Text) {
  if (Text.starts_with("<BOM>")) {
    Text.remove_prefix(5);
    if (Text.size() >= 5 && EqualsIgnoringCase(Text.substr(Text.size() - 5), "<EOM>"))
      Text.remove_suffix(5);
  }
  Clear();
  std::string scratch;  // an item with doubled quotes, undone
  TPacketItems reader(Text, scratch);
  std::string_view item;
  bool unquoted = false;
  while (reader.Next(item, unquoted)) {
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = item.substr(0, eq);
    const std::string_view value = item.substr(eq + 1);
    if (name == "TimeStamp") {
      FTimeStamp = ReadItemTimeStamp(value, IntOrZero);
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
