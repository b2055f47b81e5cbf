// The texts the posix readers get from the system, turned into figures.
#include "platform/SystemFacts.h"

#include <charconv>

namespace quillmar::detail {
namespace {

std::string_view Trim(std::string_view Text) {
  // Strips spaces, tabs and carriage returns from both ends; an all-blank text gives "".
  const auto first = Text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return Text.substr(first, Text.find_last_not_of(" \t\r") - first + 1);
}

// Calls Line for each line of Text.
template <class F>
void ForEachLine(std::string_view Text, F Line) {
  // A text ending in a newline yields no empty last line, because the loop stops once the text is
  // empty. Inner blank lines are still passed: "a\n\nb" gives "a", "", "b".
  while (!Text.empty()) {
    const auto end = Text.find('\n');
    Line(Text.substr(0, end));
    if (end == std::string_view::npos) break;
    Text.remove_prefix(end + 1);
  }
}

// Removes one pair of matching outer quotes, then drops each backslash and keeps the character
// after it. For example, "a\"b" becomes a"b, while a lone trailing backslash is kept.
std::string Unquote(std::string_view Value) {
  if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') &&
      Value.back() == Value.front())
    Value = Value.substr(1, Value.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < Value.size(); ++i) {
    if (Value[i] == '\\' && i + 1 < Value.size()) ++i;
    out += Value[i];
  }
  return out;
}

// The leading decimal digits of Text; "" when it starts with none.
std::string_view LeadingNumber(std::string_view Text) {
  std::size_t n = 0;
  while (n < Text.size() && Text[n] >= '0' && Text[n] <= '9') ++n;
  return Text.substr(0, n);
}

// Succeeds only when the whole text is unsigned decimal digits. An empty text, a sign, any
// trailing character or an overflow gives nullopt.
std::optional<std::uint64_t> ToNumber(std::string_view Text) {
  std::uint64_t value = 0;
  const auto result = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (result.ec != std::errc() || result.ptr != Text.data() + Text.size()) return std::nullopt;
  return value;
}

// The value of attribute Name="..." inside Element; 0 when missing.
std::uint64_t Attribute(std::string_view Element, std::string_view Name) {
  // The leading space keeps Name from matching the end of a longer attribute name, such as "to"
  // inside "xto".
  const std::string key = " " + std::string(Name) + "=\"";
  const auto at = Element.find(key);
  if (at == std::string_view::npos) return 0;
  const auto start = at + key.size();
  // Without a closing quote, find returns npos, and the rest of the element is parsed, which fails
  // to 0 unless it is all digits.
  return ToNumber(Element.substr(start, Element.find('"', start) - start)).value_or(0);
}

}  // namespace

// Keys are compared exactly, including case. When a key appears more than once, the last line
// wins, and a missing key gives "".
std::string OsReleaseValue(std::string_view Text, std::string_view Key) {
  std::string value;
  ForEachLine(Text, [&](std::string_view line) {
    line = Trim(line);
    const auto eq = line.find('=');
    if (eq != std::string_view::npos && line.substr(0, eq) == Key)
      value = Unquote(line.substr(eq + 1));
  });
  return value;
}

TOsVersion OsVersionFrom(std::string_view OsRelease, std::string_view SysName,
                         std::string_view Release) {
  TOsVersion out;
  out.Platform = OsReleaseValue(OsRelease, "NAME");
  if (out.Platform.empty()) out.Platform = SysName;
  // "6.1.0-18-amd64": kernel 6, 1, 0.
  std::string_view rest = Release;
  // Fills the parts in order and stops at the first part without digits or not followed by a dot.
  // For example, "5.15-rc2" sets only MajorVersion 5 and MinorVersion 15.
  std::string* parts[] = {&out.MajorVersion, &out.MinorVersion, &out.BuildNumber};
  for (std::string* part : parts) {
    const std::string_view digits = LeadingNumber(rest);
    if (digits.empty()) break;
    *part = digits;
    rest.remove_prefix(digits.size());
    if (rest.empty() || rest.front() != '.') break;
    rest.remove_prefix(1);
  }
  std::string other = OsReleaseValue(OsRelease, "PRETTY_NAME");
  // An empty Release adds nothing, so OtherInfo is then just PRETTY_NAME.
  if (!Release.empty()) {
    if (!other.empty()) other += "; ";
    other.append(SysName).append(" ").append(Release);
  }
  // Cut to its first 128 bytes.
  out.OtherInfo = other.substr(0, 128);
  return out;
}

// The first line whose key matches exactly wins. A " kB" suffix multiplies by 1024, so "MemTotal:
// 16384 kB" gives 16777216, and a value that would overflow leaves nullopt.
std::optional<std::uint64_t> MemInfoBytes(std::string_view Text, std::string_view Key) {
  std::optional<std::uint64_t> bytes;
  ForEachLine(Text, [&](std::string_view line) {
    const auto colon = line.find(':');
    if (bytes || colon == std::string_view::npos || line.substr(0, colon) != Key) return;
    std::string_view value = Trim(line.substr(colon + 1));
    // Requiring more than 3 characters ensures something stands before the suffix.
    const bool kiB = value.size() > 3 && value.substr(value.size() - 3) == " kB";
    if (kiB) value = Trim(value.substr(0, value.size() - 3));
    if (const auto number = ToNumber(value)) {
      if (!kiB) bytes = *number;
      else if (*number <= UINT64_MAX / 1024) bytes = *number * 1024;
    }
  });
  return bytes;
}

TMemoryFigures MemoryFiguresFrom(std::string_view MemInfo, std::uint64_t AddressSpace,
                                 std::uint64_t AddressSpaceUsed) {
  TMemoryFigures out;
  out.TotalPhys = MemInfoBytes(MemInfo, "MemTotal").value_or(0);
  // Kernels before 3.14 have no MemAvailable; free memory is the nearest.
  out.AvailPhys = MemInfoBytes(MemInfo, "MemAvailable")
                      .value_or(MemInfoBytes(MemInfo, "MemFree").value_or(0));
  // The clamp keeps TotalPhys minus AvailPhys from wrapping around.
  if (out.AvailPhys > out.TotalPhys) out.AvailPhys = out.TotalPhys;
  // Rounded percent in use: 16 GiB total with 4 GiB available gives 12/16·100 + 0.5 = 75.5, stored
  // as 75.
  if (out.TotalPhys > 0)
    out.MemoryLoad = static_cast<std::uint32_t>(
        ((out.TotalPhys - out.AvailPhys) * 100.0L / out.TotalPhys) + 0.5L);
  // The page file stands for all that can be committed: memory and swap.
  out.TotalPageFile = out.TotalPhys + MemInfoBytes(MemInfo, "SwapTotal").value_or(0);
  out.AvailPageFile = out.AvailPhys + MemInfoBytes(MemInfo, "SwapFree").value_or(0);
  out.TotalVirtual = AddressSpace;
  // If reported use exceeds the address space, it yields 0 rather than wrapping.
  out.AvailVirtual = AddressSpace > AddressSpaceUsed ? AddressSpace - AddressSpaceUsed : 0;
  return out;
}

// Each "<heap " counts as one arena. The "<size" elements of all heaps are merged by their (from,
// to) pair, with counts summed and Size set to "to".
std::vector<TSizeClass> MallocInfoClasses(std::string_view Xml, std::uint64_t* Arenas) {
  std::vector<TSizeClass> classes;
  std::vector<std::uint64_t> froms;  // a class is known by its range
  *Arenas = 0;
  std::size_t at = 0;
  while ((at = Xml.find("<heap ", at)) != std::string_view::npos) {
    ++*Arenas;
    // A heap without a closing tag runs to the end of the text.
    const auto heapEnd = std::min(Xml.find("</heap>", at), Xml.size());
    std::size_t element = at;
    // find returns npos once no more sizes exist, and npos is never below heapEnd, so that also
    // ends the loop.
    while ((element = Xml.find("<size ", element)) < heapEnd) {
      const auto close = Xml.find("/>", element);
      if (close == std::string_view::npos) break;
      const std::string_view text = Xml.substr(element, close - element);
      const std::uint64_t from = Attribute(text, "from");
      const std::uint64_t to = Attribute(text, "to");
      std::size_t i = 0;
      while (i < classes.size() && !(froms[i] == from && classes[i].Size == to)) ++i;
      if (i == classes.size()) {
        classes.push_back({to, 0, 0});
        froms.push_back(from);
      }
      classes[i].Count += Attribute(text, "count");
      element = close;
    }
    at = heapEnd;
  }
  return classes;
}

}  // namespace quillmar::detail
