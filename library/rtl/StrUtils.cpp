/*
 * SameText compares two strings, ignoring case only for ASCII letters. Other bytes must match
 * exactly, and strings of different length are never equal.
 */
#include <quillmar/rtl/StrUtils.h>

namespace quillmar {

namespace {

constexpr char UpperAscii(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool SameText(std::string_view A, std::string_view B) noexcept {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (UpperAscii(A[i]) != UpperAscii(B[i])) return false;
  return true;
}

}  // namespace quillmar
