#include <quillmar/rtl/Unicode.h>

namespace quillmar {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Second-byte bounds per lead byte exclude overlong forms, surrogates and
// values beyond U+10FFFF, so a sequence is rejected at its first bad byte
// and that byte starts the next attempt (maximal subpart).
struct Lead {
  int Length;            // total bytes, 0 when the byte cannot start a sequence
  unsigned char Lo, Hi;  // bounds of the second byte
  char32_t Bits;         // payload of the lead byte
};

Lead ClassifyLead(unsigned char b) noexcept {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF, char32_t(b & 0x1F)};
  if (b == 0xE0) return {3, 0xA0, 0xBF, 0};
  if (b == 0xED) return {3, 0x80, 0x9F, 0xD};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF, char32_t(b & 0x0F)};
  if (b == 0xF0) return {4, 0x90, 0xBF, 0};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF, char32_t(b & 0x07)};
  if (b == 0xF4) return {4, 0x80, 0x8F, 4};
  return {0, 0, 0, 0};
}

// Decodes one code point at s[i], advancing i past what it consumed.
char32_t DecodeOne(std::string_view s, std::size_t& i) noexcept {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  const Lead lead = ClassifyLead(b);
  if (lead.Length == 0) return kReplacement;
  char32_t cp = lead.Bits;
  for (int k = 1; k < lead.Length; ++k) {
    if (i >= s.size()) return kReplacement;
    const auto c = static_cast<unsigned char>(s[i]);
    const unsigned char lo = k == 1 ? lead.Lo : 0x80;
    const unsigned char hi = k == 1 ? lead.Hi : 0xBF;
    if (c < lo || c > hi) return kReplacement;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}

bool IsHighSurrogate(char16_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view Text) {
  std::u16string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    const char32_t cp = DecodeOne(Text, i);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::size_t Utf16Length(std::string_view Text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < Text.size();) units += DecodeOne(Text, i) < 0x10000 ? 1 : 2;
  return units;
}

std::string Utf16ToUtf8(std::u16string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char16_t u = Text[i];
    if (IsHighSurrogate(u) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(Text[i + 1]) - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
  }
  return out;
}

void AppendUtf8(std::string& Out, char32_t CodePoint) {
  char32_t cp = CodePoint;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    Out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    Out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    Out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    Out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    Out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    Out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    Out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace quillmar
