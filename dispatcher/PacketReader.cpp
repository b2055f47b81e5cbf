#include "PacketReader.h"

#include <quillmar/rtl/Convert.h>

#include <algorithm>
#include <array>
#include <cstddef>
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
enum TField : std::uint8_t {
  fDispatchID, fMsgText, fDetails, fThreadName, fAppName, fComputerName, fTypeName, fCategory,
  fMsgType, fMsgContent, fProcessID, fCategoryColor, fCategoryFontColor, fTimeStamp, fNone
};

// Bodies longer than this are not kept: copying them would cost more than
// their items' reading saves.
constexpr std::size_t kKeptBody = 4096;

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

// An item's value as a number (a time stamp's date in the high half); false
// for a number that does not parse.
bool ReadValue(TField field, std::string_view value, std::int64_t& number) noexcept {
  std::int32_t n = 0;
  std::uint32_t pid = 0;
  switch (field) {
    case fTimeStamp: {
      const TTimeStamp stamp = ReadItemTimeStamp(value, IntOrZero);
      number = static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                                             stamp.Date))
                                         << 32 |
                                         static_cast<std::uint32_t>(stamp.Time));
      return true;
    }
    case fProcessID:
      if (!ReadNumber(value, pid)) return false;
      number = pid;
      return true;
    default:
      if (field < fMsgType || field == fNone) return true;
      if (!ReadNumber(value, n)) return false;
      number = n;
      return true;
  }
}

// An item read into Fields.
void Set(TField field, std::string_view value, std::int64_t number, TMessageFields& f) noexcept {
  const auto n = static_cast<std::int32_t>(number);
  switch (field) {
    case fMsgType: SetType(f, n); break;
    case fMsgContent: f.MsgContent = IsMessageContentCode(n) ? n : qmmText; break;
    case fProcessID: f.ProcessID = static_cast<std::uint32_t>(number); break;
    case fCategoryColor: f.CategoryColor = TColor(n); break;
    case fCategoryFontColor: f.CategoryFontColor = TColor(n); break;
    case fTimeStamp:
      f.TimeStamp.Date = static_cast<std::int32_t>(number >> 32);
      f.TimeStamp.Time = n;
      break;
    case fNone: break;
    default: f.*kTextMembers[field] = value;
  }
}

// How many bytes at the starts of a and b are the same.
std::size_t SameHead(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t same = 0;
  while (same + 8 <= n && LoadWord(a.data() + same) == LoadWord(b.data() + same)) same += 8;
  while (same < n && a[same] == b[same]) ++same;
  return same;
}

// How many bytes at the ends of a and b are the same.
std::size_t SameTail(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  const char* aEnd = a.data() + a.size();
  const char* bEnd = b.data() + b.size();
  std::size_t same = 0;
  while (same + 16 <= n &&
         ((LoadWord(aEnd - same - 8) ^ LoadWord(bEnd - same - 8)) |
          (LoadWord(aEnd - same - 16) ^ LoadWord(bEnd - same - 16))) == 0)
    same += 16;
  while (same + 8 <= n && LoadWord(aEnd - same - 8) == LoadWord(bEnd - same - 8)) same += 8;
  while (same < n && aEnd[-1 - static_cast<std::ptrdiff_t>(same)] ==
                         bEnd[-1 - static_cast<std::ptrdiff_t>(same)])
    ++same;
  return same;
}

}  // namespace

bool TPacketReader::Read(std::string_view Packet, TMessageFields& Fields) {
  if (!IsFramed(Packet)) return false;
  Fields = TMessageFields{};
  const std::string_view body = Packet.substr(5, Packet.size() - 10);
  const std::size_t same = SameTail(body, FLast);
  FNext.clear();
  // Reading from an item's start depends on the text from there on alone:
  // where that text is the last packet's, so are its items. At the front,
  // an item is the same when the text up to the next item's first byte is.
  const std::size_t head = SameHead(body, FLast);
  std::size_t at = 0;  // where reading goes on
  std::size_t known = 0;
  for (; known + 1 < FItems.size() && !FItems[known].InReader; ++known) {
    const std::size_t next = FLast.size() - FItems[known + 1].Start;
    if (next >= head) break;
    TItem it = FItems[known];
    it.Start = body.size() - (FLast.size() - it.Start);
    if (it.Field < fMsgType) it.Value = body.size() - (FLast.size() - it.Value);
    Set(static_cast<TField>(it.Field), body.substr(body.size() - it.Value, it.Size), it.Number,
        Fields);
    FNext.push_back(it);
    at = next;
  }
  known = std::max(known, FReplayable);
  while (known < FItems.size() && FItems[known].Start > same) ++known;
  std::size_t replayable = 0;
  const std::string_view rest = body.substr(at);
  TPacketItems items(rest, FScratch);
  std::string_view item;
  bool unquoted = false;
  for (;;) {
    const std::size_t start = rest.size() - items.Position();
    while (known < FItems.size() && FItems[known].Start > start) ++known;
    if (known < FItems.size() && FItems[known].Start == start) {
      for (std::size_t i = known; i < FItems.size(); ++i) {
        const TItem& it = FItems[i];
        Set(static_cast<TField>(it.Field), body.substr(body.size() - it.Value, it.Size), it.Number,
            Fields);
      }
      break;
    }
    if (!items.Next(item, unquoted)) break;
    const std::size_t eq = item.find('=');
    TField field = fNone;
    std::string_view value;
    if (eq != std::string_view::npos) {
      const std::string_view name = item.substr(0, eq);
      value = item.substr(eq + 1);
      field = name == "TimeStamp" ? fTimeStamp : FieldNamed(name);
    }
    if (unquoted) {
      // Its value lives in the reader, not in the packet.
      if (field < fMsgType) value = FUnquoted[field].assign(value);
      replayable = FNext.size() + 1;
    }
    std::int64_t number = 0;
    if (!ReadValue(field, value, number)) return false;
    Set(field, value, number, Fields);
    const bool inBody = !unquoted && field < fMsgType;
    const std::size_t valueAt =
        inBody ? body.size() - static_cast<std::size_t>(value.data() - body.data()) : 0;
    FNext.push_back({start, valueAt, inBody ? value.size() : 0, number, field, unquoted});
  }
  if (body.size() > kKeptBody) {
    FLast.clear();
    FItems.clear();
    FReplayable = 0;
    return true;
  }
  FNext.insert(FNext.end(), FItems.begin() + static_cast<std::ptrdiff_t>(known), FItems.end());
  FItems.swap(FNext);
  FReplayable = replayable;
  FLast.assign(body);
  return true;
}

}  // namespace quillmar::dispatcher
