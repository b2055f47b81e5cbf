// Text helpers shared by the destination units: reading items and options
// of a destination string, and hiding secrets in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::detail {

// Text without leading and trailing blanks and control characters (bytes up
// to 0x20); bytes of multi-byte UTF-8 characters are never trimmed.
std::string_view TrimText(std::string_view S) noexcept;

// One item cut off the front of a destination string: the kind (trimmed)
// and the text inside its brackets (untrimmed).
struct TDestinationItem {
  std::string Kind;
  std::string Options;
};

// Cuts the next item off the front of Text, which becomes what follows the
// item's separating ",". The depth of "[" "]" decides which characters are
// options; a "," inside brackets does not separate.
TDestinationItem ExtractDestination(std::string_view& Text);

// The items of an option list, split at ";" outside brackets; empty items
// are kept, and an unclosed bracket makes the rest one item.
std::vector<std::string_view> SplitOptions(std::string_view OptionsWithSemicolon);

// An option value as an integer (sign, decimal, "$" or "0x" hex), else 0.
std::int32_t OptionInt(std::string_view Value) noexcept;
// An option value as a flag: a non-zero integer or "true" (any case) is
// true; everything else is false.
bool OptionFlag(std::string_view Value) noexcept;

// S with the value of every "ProxyPassword=" option replaced by "***".
std::string MaskProxyPasswords(std::string_view S);

}  // namespace quillmar::detail
