#include "BulkText.h"

#include <quillmar/rtl/Unicode.h>

#include <algorithm>
#include <cstddef>

namespace quillmar::detail {
namespace {

using namespace std::string_view_literals;

std::uint8_t Byte(std::string_view s, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(s[i]);
}

// How many bytes from i form one well-formed UTF-8 sequence; 0 when they
// do not; -1 when the text ends inside a sequence that was well formed so far.
int Utf8SequenceLength(std::string_view s, std::size_t i) noexcept {
  const std::uint8_t lead = Byte(s, i);
  if (lead < 0x80) return 1;
  int length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if (i + k >= s.size()) return -1;
    const std::uint8_t b = Byte(s, i + k);
    if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
  }
  return length;
}

// The length of the longest well-formed front of s; a sequence cut by the
// end of s counts as well formed when Cut.
std::size_t ValidUtf8Front(std::string_view s, bool Cut, bool& Valid) noexcept {
  std::size_t i = 0;
  while (i < s.size()) {
    const int n = Utf8SequenceLength(s, i);
    if (n > 0) {
      i += static_cast<std::size_t>(n);
      continue;
    }
    Valid = n < 0 && Cut;
    return i;
  }
  Valid = true;
  return i;
}

// Every code unit of the first few looks like UTF-16 of U+0001..U+00FF.
bool LooksLikeBareUtf16(std::string_view s, std::size_t ZeroAt) noexcept {
  const std::size_t units = std::min<std::size_t>(s.size() / 2, 256);
  if (units == 0) return false;
  for (std::size_t u = 0; u < units; ++u) {
    const std::size_t zero = 2 * u + ZeroAt, other = 2 * u + 1 - ZeroAt;
    if (Byte(s, zero) != 0 || Byte(s, other) == 0) return false;
  }
  return true;
}

std::string DecodeUtf16(std::string_view s, bool BigEndian) {
  std::u16string units;
  units.reserve(s.size() / 2);
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const auto hi = Byte(s, i + (BigEndian ? 0 : 1)), lo = Byte(s, i + (BigEndian ? 1 : 0));
    const auto unit = static_cast<char16_t>(hi << 8 | lo);
    if (unit == 0) break;
    units.push_back(unit);
  }
  return Utf16ToUtf8(units);
}

std::string DecodeLatin1(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (const char c : s) {
    if (c == '\0') break;
    AppendUtf8(out, static_cast<std::uint8_t>(c));
  }
  return out;
}

std::string DecodeUtf8(std::string_view s, bool Cut) {
  s = s.substr(0, s.find('\0'));
  bool valid = false;
  const std::size_t front = ValidUtf8Front(s, Cut, valid);
  if (valid) return std::string(s.substr(0, front));
  // A marked text that is not well formed: each bad sequence becomes U+FFFD.
  return Utf16ToUtf8(Utf8ToUtf16(s));
}

}  // namespace

TTextEncoding DetectTextEncoding(std::string_view Bytes, bool Cut) noexcept {
  if (Bytes.starts_with("\xEF\xBB\xBF"sv)) return TTextEncoding::Utf8Bom;
  if (Bytes.starts_with("\xFF\xFE"sv)) return TTextEncoding::Utf16LeBom;
  if (Bytes.starts_with("\xFE\xFF"sv)) return TTextEncoding::Utf16BeBom;
  if (LooksLikeBareUtf16(Bytes, 1)) return TTextEncoding::Utf16LeBare;
  if (LooksLikeBareUtf16(Bytes, 0)) return TTextEncoding::Utf16BeBare;
  bool valid = false;
  ValidUtf8Front(Bytes.substr(0, Bytes.find('\0')), Cut, valid);
  return valid ? TTextEncoding::Utf8 : TTextEncoding::Latin1;
}

std::string DecodeText(std::string_view Bytes, bool Cut) {
  switch (DetectTextEncoding(Bytes, Cut)) {
    case TTextEncoding::Utf8Bom: return DecodeUtf8(Bytes.substr(3), Cut);
    case TTextEncoding::Utf16LeBom: return DecodeUtf16(Bytes.substr(2), false);
    case TTextEncoding::Utf16BeBom: return DecodeUtf16(Bytes.substr(2), true);
    case TTextEncoding::Utf16LeBare: return DecodeUtf16(Bytes, false);
    case TTextEncoding::Utf16BeBare: return DecodeUtf16(Bytes, true);
    case TTextEncoding::Utf8: return DecodeUtf8(Bytes, Cut);
    case TTextEncoding::Latin1: return DecodeLatin1(Bytes);
  }
  return {};
}

void AppendTextLines(std::string& Out, std::string_view Text) {
  Out.reserve(Out.size() + Text.size() + Text.size() / 16 + 2);
  std::size_t start = 0;
  while (start < Text.size()) {
    const std::size_t end = std::min(Text.find_first_of("\r\n", start), Text.size());
    Out.append(Text, start, end - start).append("\r\n");
    start = end;
    if (start < Text.size()) start += Text.compare(start, 2, "\r\n") == 0 ? 2 : 1;
  }
}

}  // namespace quillmar::detail
