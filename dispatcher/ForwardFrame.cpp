#include "ForwardFrame.h"

#include <quillmar/QuillmarProtocol.h>

#include <cstdint>
#include <cstring>

#include "WordScan.h"

namespace quillmar::dispatcher {

namespace {

constexpr std::string_view kBom = "<BOM>";
constexpr std::string_view kField = "dispatchid";

// Blanks as the packet reader skips them: every control character and space.
constexpr bool IsBlank(char c) noexcept { return static_cast<unsigned char>(c) - 1u < 32u; }

// Eight bytes at a time: only a word with some byte below 33 is looked at
// byte by byte. The last word overlaps the one before when the size is not a
// multiple of 8.
bool HasBlank(std::string_view Text) noexcept {
  const auto wordHas = [&](std::size_t At) {
    if (BytesBelow(LoadWord(Text.data() + At), 33) == 0) return false;
    for (std::size_t k = At; k < At + 8; ++k)
      if (IsBlank(Text[k])) return true;
    return false;
  };
  if (Text.size() < 8) {
    for (const char c : Text)
      if (IsBlank(c)) return true;
    return false;
  }
  for (std::size_t i = 0; i + 8 <= Text.size(); i += 8)
    if (wordHas(i)) return true;
  return Text.size() % 8 != 0 && wordHas(Text.size() - 8);
}

constexpr char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether the kField.size() bytes at Name spell the field, in any letter
// case: it is all letters, so setting each byte's 0x20 bit folds the case
// and lets no other byte through.
bool IsField(const char* Name) noexcept {
  static_assert(kField.size() == 10);
  return (LoadWord(Name) | kByteOnes * 0x20) == LoadWord(kField.data()) &&
         (Name[8] | 0x20) == kField[8] &&
         (Name[9] | 0x20) == kField[9];
}

// Whether some item of Text could name the DispatchID: any "dispatchid"
// right before an "=", whatever the case, quoted or not. A message text that
// says so costs an encoding, never a wrong DispatchID.
bool MayNameDispatchID(std::string_view Text) noexcept {
  for (std::size_t eq = Text.find('='); eq != std::string_view::npos; eq = Text.find('=', eq + 1)) {
    // Most names end otherwise: one byte tells.
    if (eq < kField.size() || Lower(Text[eq - 1]) != kField.back()) continue;
    if (IsField(Text.data() + eq - kField.size())) return true;
  }
  return false;
}

}  // namespace

bool BuildForwardFrame(std::string_view Packet, std::string_view DispatchID, std::string& Frame) {
  if (!Packet.starts_with(kBom) || DispatchID.empty() || DispatchID.front() == '"' ||
      HasBlank(DispatchID) || DispatchID.find('|') != std::string_view::npos)
    return false;
  // The leading items up to the one naming the DispatchID, none quoted.
  std::size_t at = kBom.size();
  std::size_t valueAt = 0, valueEnd = 0;
  while (valueEnd == 0) {
    const std::size_t bar = Packet.find('|', at);
    if (bar == std::string_view::npos) return false;
    const std::string_view item = Packet.substr(at, bar - at);
    if (item.empty() || item.front() == '"') return false;
    if (item.size() > kField.size() && item[kField.size()] == '=' && IsField(item.data())) {
      valueAt = at + kField.size() + 1;
      valueEnd = bar;
    }
    at = bar + 1;
  }
  // And unspaced, so that each ends at its "|" for the reader too.
  if (HasBlank(Packet.substr(kBom.size(), valueEnd - kBom.size()))) return false;
  if (MayNameDispatchID(Packet.substr(at))) return false;

  const std::size_t length = Packet.size() - (valueEnd - valueAt) + DispatchID.size();
  if (length > static_cast<std::size_t>(INT32_MAX)) return false;
  const auto header = protocol::MakeHeader(protocol::kKindPlain, static_cast<std::int32_t>(length));
  const std::size_t start = Frame.size();
  Frame.resize(start + header.size() + length);
  char* out = Frame.data() + start;
  std::memcpy(out, header.data(), header.size());
  out += header.size();
  std::memcpy(out, Packet.data(), valueAt);
  out += valueAt;
  std::memcpy(out, DispatchID.data(), DispatchID.size());
  out += DispatchID.size();
  std::memcpy(out, Packet.data() + valueEnd, Packet.size() - valueEnd);
  return true;
}

}  // namespace quillmar::dispatcher
