#include "ForwardFrame.h"

#include <quillmar/QuillmarProtocol.h>

#include <cstdint>
#include <cstring>

namespace quillmar::dispatcher {

namespace {

constexpr std::string_view kBom = "<BOM>";
constexpr std::string_view kField = "dispatchid";

// Blanks as the packet reader skips them: every control character and space.
constexpr bool IsBlank(char c) noexcept { return static_cast<unsigned char>(c) - 1u < 32u; }

bool HasBlank(std::string_view Text) noexcept {
  for (const char c : Text)
    if (IsBlank(c)) return true;
  return false;
}

constexpr char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EndsWithField(std::string_view Text) noexcept {
  if (Text.size() < kField.size()) return false;
  const std::string_view tail = Text.substr(Text.size() - kField.size());
  for (std::size_t i = 0; i < kField.size(); ++i)
    if (Lower(tail[i]) != kField[i]) return false;
  return true;
}

// Whether some item of Text could name the DispatchID: any "dispatchid"
// right before an "=", whatever the case, quoted or not. A message text that
// says so costs an encoding, never a wrong DispatchID.
bool MayNameDispatchID(std::string_view Text) noexcept {
  for (std::size_t eq = Text.find('='); eq != std::string_view::npos; eq = Text.find('=', eq + 1)) {
    // Most names end otherwise: one byte tells.
    if (eq == 0 || Lower(Text[eq - 1]) != kField.back()) continue;
    if (EndsWithField(Text.substr(0, eq))) return true;
  }
  return false;
}

}  // namespace

bool BuildForwardFrame(std::string_view Packet, std::string_view DispatchID, std::string& Frame) {
  if (!Packet.starts_with(kBom) || DispatchID.empty() || DispatchID.front() == '"' ||
      HasBlank(DispatchID) || DispatchID.find('|') != std::string_view::npos)
    return false;
  // The leading items, each plain and unspaced, so that each ends at its
  // "|" for the reader too, up to the one naming the DispatchID.
  std::size_t at = kBom.size();
  std::size_t valueAt = 0, valueEnd = 0;
  while (valueEnd == 0) {
    const std::size_t bar = Packet.find('|', at);
    if (bar == std::string_view::npos) return false;
    const std::string_view item = Packet.substr(at, bar - at);
    if (item.empty() || item.front() == '"' || HasBlank(item)) return false;
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && eq == kField.size() && EndsWithField(item.substr(0, eq))) {
      valueAt = at + eq + 1;
      valueEnd = bar;
    }
    at = bar + 1;
  }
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
