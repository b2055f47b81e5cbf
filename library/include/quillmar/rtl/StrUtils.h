// Quillmar runtime layer: small text helpers shared by the units.
#pragma once

#include <string_view>

namespace quillmar {

// Whether A and B are equal ignoring the case of ASCII letters; other bytes
// (UTF-8 sequences included) must match exactly.
bool SameText(std::string_view A, std::string_view B) noexcept;

}  // namespace quillmar
