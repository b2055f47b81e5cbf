/*
 * Cuts a destination string into items and options, reads option values as integers or flags, and
 * masks proxy passwords for display. ExtractDestination is called again and again on the remaining
 * text, each time taking one kind with its bracketed options. SplitOptions then cuts those options
 * at semicolons. Both count bracket depth, so a nested destination string inside an option value
 * stays whole. MaskProxyPasswords uses the same depth rule to find where each password value ends.
 */
#include "QuillmarDestinationText.h"

#include <quillmar/rtl/Convert.h>
#include <quillmar/rtl/StrUtils.h>

namespace quillmar::detail {

namespace {

// The unsigned cast keeps UTF-8 bytes (0x80 and above) from being read as negative and thus as at
// most 0x20.
bool IsTrimmed(char c) noexcept { return static_cast<unsigned char>(c) <= 0x20; }

constexpr std::string_view kPasswordOption = "ProxyPassword=";

// Where the next "ProxyPassword=" starts at or after From, or npos. Any
// occurrence counts: hiding a little too much is harmless in a display text.
std::size_t FindPasswordOption(std::string_view s, std::size_t from) noexcept {
  // The bound keeps substr inside s. SameText makes the match case-insensitive.
  for (std::size_t i = from; i + kPasswordOption.size() <= s.size(); ++i) {
    if (SameText(s.substr(i, kPasswordOption.size()), kPasswordOption)) return i;
  }
  return std::string_view::npos;
}

// The end of an option value starting at From: the ";" or "]" that closes it,
// skipping balanced brackets inside the value.
std::size_t ValueEnd(std::string_view s, std::size_t from) noexcept {
  // For "pw[a;b]c;x" starting at p, the ";" inside the brackets is skipped and the result is the
  // index of the ";" before x. An unclosed value runs to s.size().
  int depth = 0;
  for (std::size_t j = from; j < s.size(); ++j) {
    const char c = s[j];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth == 0) return j;
      --depth;
    } else if (c == ';' && depth == 0) {
      return j;
    }
  }
  return s.size();
}

}  // namespace

std::string_view TrimText(std::string_view S) noexcept {
  while (!S.empty() && IsTrimmed(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsTrimmed(S.back())) S.remove_suffix(1);
  return S;
}

TDestinationItem ExtractDestination(std::string_view& Text) {
  TDestinationItem item;
  int depth = 0;
  std::size_t i = 0;
  // Trace of "Tcp[Host=h],Udp[]": Tcp goes to Kind; "[" raises depth to 1, so "[Host=h" goes to
  // Options; "]" drops depth to 0 and lands in Kind as "Tcp]". The "," then stops the loop.
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == ',' && depth <= 0) break;
    if (c == ']') --depth;
    else if (c == '[') ++depth;
    (depth > 0 ? item.Options : item.Kind) += c;
  }
  // With no separating ",", Text becomes empty, which ends the caller's loop.
  Text = i < Text.size() ? Text.substr(i + 1) : std::string_view();
  // The opening "[" led the options; the closing "]" landed in the kind.
  if (!item.Options.empty()) item.Options.erase(0, 1);
  if (!item.Kind.empty() && item.Kind.back() == ']') item.Kind.pop_back();
  item.Kind = std::string(TrimText(item.Kind));
  return item;
}

std::vector<std::string_view> SplitOptions(std::string_view Text) {
  std::vector<std::string_view> items;
  while (!Text.empty()) {
    int depth = 0;
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = 0; i < Text.size(); ++i) {
      // A bracket at an item's first position does not change the depth.
      if (i > 0 && Text[i] == '[') ++depth;
      else if (i > 0 && Text[i] == ']') --depth;
      // Using <= 0 means a stray "]" that drives depth negative does not stop splitting.
      if (Text[i] == ';' && depth <= 0) {
        cut = i;
        break;
      }
    }
    if (cut == std::string_view::npos) {
      items.push_back(Text);
      break;
    }
    items.push_back(Text.substr(0, cut));
    // A trailing ";" leaves Text empty, so "a=1;b=2;" yields just "a=1" and "b=2", with no empty
    // last item.
    Text.remove_prefix(cut + 1);
  }
  return items;
}

std::int32_t OptionInt(std::string_view Value) noexcept {
  std::int32_t v = 0;
  // Text that is not an integer or does not fit gives 0.
  return TryStrToInt(Value, v) ? v : 0;
}

bool OptionFlag(std::string_view Value) noexcept {
  std::int64_t v = 0;
  // The integer reading comes first: "2" is true, "0" is false, and "yes" is false.
  if (TryStrToInt64(Value, v)) return v != 0;
  return SameText(Value, "True");
}

std::string MaskProxyPasswords(std::string_view S) {
  std::string out;
  std::size_t i = 0;
  // "X[ProxyPassword=pw;A=1]" becomes "X[ProxyPassword=***;A=1]". The text up to and including the
  // option name is copied, then the value is skipped up to its end.
  for (std::size_t hit; (hit = FindPasswordOption(S, i)) != std::string_view::npos;) {
    const std::size_t value = hit + kPasswordOption.size();
    out.append(S.substr(i, value - i));
    out += "***";
    i = ValueEnd(S, value);
  }
  out.append(S.substr(i));
  return out;
}

}  // namespace quillmar::detail
