// Quillmar runtime layer: conversions between UTF-8 and UTF-16.
//
// Text is UTF-8 throughout the library; a few places behave by UTF-16 units
// (a destination code hashes UTF-16LE bytes, a packet's length counts units).
// These functions convert at exactly those places.
//
// Malformed input never fails: every ill-formed UTF-8 sequence becomes one
// U+FFFD per maximal subpart (the Unicode Standard's recommended practice,
// as browsers do it), and every lone surrogate in UTF-16 becomes U+FFFD.
// All functions are pure and safe to call from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmar {

// The UTF-16 form of Text.
std::u16string Utf8ToUtf16(std::string_view Text);

// The UTF-8 form of Text.
std::string Utf16ToUtf8(std::u16string_view Text);

// The number of UTF-16 units Utf8ToUtf16(Text) would produce, without
// building it.
std::size_t Utf16Length(std::string_view Text);

// Appends the UTF-8 encoding of CodePoint to Out; a surrogate or a value
// beyond U+10FFFF appends U+FFFD instead.
void AppendUtf8(std::string& Out, char32_t CodePoint);

}  // namespace quillmar
