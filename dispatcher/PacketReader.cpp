#include "PacketReader.h"

#include <quillmar/rtl/Convert.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "PacketItems.h"
#include "WordScan.h"

namespace quillmar::dispatcher {

namespace {

bool IsFramed(std::string_view packet) noexcept {
  return packet.size() >= 10 && packet.starts_with("<BOM>") &&
         EqualsIgnoringCase(packet.substr(packet.size() - 5), "<EOM>");
}

// The text fields first, in the order of TPacketReader's copies.
enum TField {
  fDispatchID, fMsgText, fDetails, fThreadName, fAppName, fComputerName, fTypeName, fCategory,
  fMsgType, fMsgContent, fProcessID, fCategoryColor, fCategoryFontColor, fNone
};

constexpr std::string_view kNames[] = {
    "DispatchID", "MsgText", "Details", "ThreadName", "AppName", "ComputerName", "TypeName",
    "Category", "MsgType", "MsgContent", "ProcessID", "CategoryColor", "CategoryFontColor"};

constexpr std::string_view TMessageFields::*kTextMembers[] = {
    &TMessageFields::DispatchID, &TMessageFields::MsgText,      &TMessageFields::Details,
    &TMessageFields::ThreadName, &TMessageFields::AppName,      &TMessageFields::ComputerName,
    &TMessageFields::TypeName,   &TMessageFields::Category};

// Known names are letters only: setting bit 5 lowers a letter, and only
// that letter's two cases lower to it. Names are 7 to 17 letters long, so
// overlapping words cover them.
bool IsName(std::string_view name, std::string_view known) noexcept {
  constexpr std::uint64_t kLower = kByteOnes * 0x20;
  const std::size_t n = known.size();
  const auto same = [&](std::size_t at) {
    return (LoadWord(name.data() + at) | kLower) == (LoadWord(known.data() + at) | kLower);
  };
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      if ((name[i] | 0x20) != (known[i] | 0x20)) return false;
    }
    return true;
  }
  for (std::size_t at = 0; at + 8 < n; at += 8) {
    if (!same(at)) return false;
  }
  return same(n - 8);
}

constexpr std::size_t kLongestName = 17;

// The fields whose names have each length, -1 after the last.
constexpr auto kNamesBySize = [] {
  std::array<std::array<std::int8_t, 5>, kLongestName + 1> table{};
  for (auto& row : table) row.fill(-1);
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    auto& row = table[kNames[i].size()];
    std::size_t slot = 0;
    while (row[slot] >= 0) ++slot;
    row[slot] = static_cast<std::int8_t>(i);
  }
  return table;
}();

// No two names share their length, first and last letter: those settle
// which name it can be before the full compare.
TField FieldNamed(std::string_view name) noexcept {
  if (name.empty() || name.size() > kLongestName) return fNone;
  const int first = name.front() | 0x20;
  const int last = name.back() | 0x20;
  for (const std::int8_t i : kNamesBySize[name.size()]) {
    if (i < 0) break;
    const std::string_view known = kNames[static_cast<std::size_t>(i)];
    if (first == (known.front() | 0x20) && last == (known.back() | 0x20)) {
      return IsName(name, known) ? static_cast<TField>(i) : fNone;
    }
  }
  return fNone;
}

// Up to nine decimal digits, what senders write, are read here; anything
// else (signs, hex, more digits) goes to the full conversion.
template <typename T>
bool ReadNumber(std::string_view s, T& value) noexcept {
  if (!s.empty() && s.size() <= 9) {
    std::uint32_t v = 0;
    bool digits = true;
    for (const char c : s) {
      digits = digits && c >= '0' && c <= '9';
      v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (digits) {
      value = static_cast<T>(v);
      return true;
    }
  }
  if constexpr (std::is_same_v<T, std::uint32_t>) {
    return TryStrToUInt(s, value);
  } else {
    return TryStrToInt(s, value);
  }
}

std::int32_t IntOrZero(std::string_view s) noexcept {
  std::int32_t v = 0;
  return ReadNumber(s, v) ? v : 0;
}

// A content code given as the type moves to the content; any other code
// that is no type makes the type Info.
void SetType(TMessageFields& f, std::int32_t code) noexcept {
  if (IsMessageTypeCode(code)) {
    f.MsgType = code;
    return;
  }
  if (code < qmmUser && IsMessageContentCode(code)) f.MsgContent = code;
  f.MsgType = qmmInfo;
}

}  // namespace

bool TPacketReader::Read(std::string_view Packet, TMessageFields& Fields) {
  if (!IsFramed(Packet)) return false;
  Fields = TMessageFields{};
  TPacketItems items(Packet.substr(5, Packet.size() - 10), FScratch);
  std::string_view item;
  bool unquoted = false;
  while (items.Next(item, unquoted)) {
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = item.substr(0, eq);
    std::string_view value = item.substr(eq + 1);
    if (name == "TimeStamp") {
      Fields.TimeStamp = ReadItemTimeStamp(value, IntOrZero);
      continue;
    }
    const TField field = FieldNamed(name);
    std::int32_t number = 0;
    std::uint32_t pid = 0;
    if (field < fMsgType) {
      if (unquoted) value = FUnquoted[field].assign(value);
      Fields.*kTextMembers[field] = value;
    } else if (field == fProcessID) {
      if (!ReadNumber(value, pid)) return false;
      Fields.ProcessID = pid;
    } else if (field != fNone) {
      if (!ReadNumber(value, number)) return false;
      if (field == fMsgType) SetType(Fields, number);
      if (field == fMsgContent) Fields.MsgContent = IsMessageContentCode(number) ? number : qmmText;
      if (field == fCategoryColor) Fields.CategoryColor = TColor(number);
      if (field == fCategoryFontColor) Fields.CategoryFontColor = TColor(number);
    }
  }
  return true;
}

}  // namespace quillmar::dispatcher
