/*
 * Turns form text into tokens for the form reader, holding one token of look-ahead. The
 * constructor reads the first token, Current peeks at it, and Take or Advance replace it with the
 * next. Each token records the line it starts on; FLine advances on every newline crossed in
 * blanks or inside a binary value. Strings are built as UTF-8 from quoted runs and #-codes,
 * numbers become Integer or Float tokens, and any fault goes through Fail as an EReadError whose
 * text begins "Line N: ".
 */
#include "FormTextLexer.h"

#include <quillmar/rtl/StrUtils.h>

#include <charconv>
#include <limits>
#include <string>
#include <utility>

namespace quillmar::detail {

namespace {

using TKind = TFormToken::TKind;

constexpr bool IsAlpha(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr int HexDigit(char c) noexcept {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool TFormToken::IsIdent(std::string_view Word) const noexcept {
  return Kind == TKind::Ident && SameText(Text, Word);
}

void TFormLexer::Fail(int Line, std::string_view Message) {
  throw EReadError("Line " + std::to_string(Line) + ": " + std::string(Message));
}

// FToken is moved out before Advance overwrites it, so the caller gets the old token and Current
// then shows the next one.
TFormToken TFormLexer::Take() {
  TFormToken token = std::move(FToken);
  Advance();
  return token;
}

void TFormLexer::SkipBlanks() noexcept {
  while (FPos < FText.size()) {
    const char c = FText[FPos];
    // Newlines are counted here so that each token's Line, set in Advance, is the line it starts
    // on.
    if (c == '\n') ++FLine;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    ++FPos;
  }
}

void TFormLexer::Advance() {
  SkipBlanks();
  // The token is reset and stamped with its line first, so at end of text Current is an End token
  // carrying the last line.
  FToken = TFormToken();
  FToken.Line = FLine;
  if (FPos >= FText.size()) return;
  const char c = FText[FPos];
  if (IsAlpha(c)) return ReadIdent();
  // A '-' or '$' always starts a number, but a '+' only does when a digit follows; otherwise it is
  // the Symbol the reader uses to join strings, as in 'a' + 'b'.
  if (IsDigit(c) || c == '-' || c == '$' ||
      (c == '+' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1])))
    return ReadNumber();
  if (c == '\'' || c == '#') return ReadString();
  if (c == '{') return ReadBinary();
  if (std::string_view("=:[](),<>+").find(c) != std::string_view::npos) {
    FToken.Kind = TKind::Symbol;
    FToken.Symbol = c;
    ++FPos;
    return;
  }
  // Any other character, '.' included when it is not inside an identifier or number, ends reading
  // with this error.
  Fail("Invalid character in form text");
}

void TFormLexer::ReadIdent() {
  const std::size_t start = FPos;
  while (FPos < FText.size()) {
    const char c = FText[FPos];
    if (IsAlpha(c) || IsDigit(c)) {
      ++FPos;
    } else if (c == '.' && FPos + 1 < FText.size() && IsAlpha(FText[FPos + 1])) {
      ++FPos;
    } else {
      break;
    }
  }
  FToken.Kind = TKind::Ident;
  FToken.Text = FText.substr(start, FPos - start);
}

void TFormLexer::ReadNumber() {
  const std::size_t start = FPos;
  bool negative = false;
  // The sign is consumed here for the hex form; in the decimal form it stays inside text, and the
  // '+' is skipped again before from_chars.
  if (FText[FPos] == '-' || FText[FPos] == '+') negative = FText[FPos++] == '-';
  if (FPos < FText.size() && FText[FPos] == '$') {
    ++FPos;
    std::uint64_t value = 0;
    const std::size_t digits = FPos;
    for (; FPos < FText.size() && HexDigit(FText[FPos]) >= 0; ++FPos) {
      // The check runs before a digit is added, so at most 16 hex digits fit; "$FFFFFFFFFFFFFFFF"
      // reads as -1 and "-$10" as -16.
      if (FPos - digits >= 16) Fail("Number too large");
      value = value * 16 + static_cast<std::uint64_t>(HexDigit(FText[FPos]));
    }
    if (FPos == digits) Fail("Invalid number");
    FToken.Kind = TKind::Integer;
    FToken.Integer = static_cast<std::int64_t>(negative ? 0 - value : value);
    return;
  }
  // Digits, '.', 'e' or 'E', and a sign just after an exponent letter are collected, so "1.5e-3"
  // is one run; from_chars below must use the whole run.
  while (FPos < FText.size() && (IsDigit(FText[FPos]) || FText[FPos] == '.' ||
                                 FText[FPos] == 'e' || FText[FPos] == 'E' ||
                                 ((FText[FPos] == '-' || FText[FPos] == '+') &&
                                  (FText[FPos - 1] == 'e' || FText[FPos - 1] == 'E'))))
    ++FPos;
  const std::string_view text = FText.substr(start, FPos - start);
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  // With no '.' or exponent the run is an integer: "42" becomes Integer 42, while "42.0" or "4e2"
  // becomes a Float.
  if (text.find_first_of(".eE") == std::string_view::npos) {
    const auto [end, ec] = std::from_chars(first, last, FToken.Integer);
    if (ec == std::errc::result_out_of_range) Fail("Number too large");
    if (ec != std::errc() || end != last) Fail("Invalid number");
    FToken.Kind = TKind::Integer;
    return;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) Fail("Invalid number");
  FToken.Kind = TKind::Float;
  FToken.Float = value;
}

// Appends one code point to FToken.Text as 1 to 4 UTF-8 bytes, rejecting surrogate codes and codes
// above 0x10FFFF; for example 0xE9 gives C3 A9 and 0x20AC gives E2 82 AC.
void TFormLexer::AppendCode(std::uint32_t Code) {
  std::string& out = FToken.Text;
  if (Code >= 0xD800 && Code <= 0xDFFF) Fail("Invalid character code");
  if (Code < 0x80) {
    out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    out += static_cast<char>(0xC0 | (Code >> 6));
    out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    out += static_cast<char>(0xE0 | (Code >> 12));
    out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (Code >> 18));
    out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Fail("Invalid character code");
  }
}

// 'It''s'#13#10'next': quoted runs and character codes, written side by side.
void TFormLexer::ReadString() {
  FToken.Kind = TKind::String;
  while (FPos < FText.size()) {
    if (FText[FPos] == '\'') {
      // A quoted run may not cross a line break; two quotes in a row stand for one quote, so
      // 'It''s' yields It's.
      for (++FPos;; ++FPos) {
        if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r')
          Fail("Unterminated string");
        if (FText[FPos] == '\'') {
          if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
            FToken.Text += '\'';
            ++FPos;
            continue;
          }
          ++FPos;
          break;
        }
        FToken.Text += FText[FPos];
      }
    } else if (FText[FPos] == '#') {
      ++FPos;
      // "#13" is decimal and "#$0D" is hex; both give code 13.
      const bool hex = FPos < FText.size() && FText[FPos] == '$';
      if (hex) ++FPos;
      std::uint32_t code = 0;
      const std::size_t digits = FPos;
      for (; FPos < FText.size() && (hex ? HexDigit(FText[FPos]) >= 0 : IsDigit(FText[FPos]));
           ++FPos) {
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(hex ? HexDigit(FText[FPos])
                                                                        : FText[FPos] - '0');
        // Checking after every digit keeps code within 0x10FFFF, so the 32-bit value cannot wrap
        // however many digits follow.
        if (code > 0x10FFFF) Fail("Invalid character code");
      }
      if (FPos == digits) Fail("Invalid character code");
      AppendCode(code);
    } else {
      // The string ends at the first character that is neither a quote nor '#', so a blank between
      // two parts ends it and the parts must then be joined with '+'.
      break;
    }
  }
}

// Reads hex digit pairs between braces into Bytes; blanks and line breaks may fall anywhere, even
// between the two digits of one byte, and newlines still advance FLine.
void TFormLexer::ReadBinary() {
  ++FPos;
  int high = -1;
  for (;; ++FPos) {
    if (FPos >= FText.size()) Fail("Unterminated binary value");
    const char c = FText[FPos];
    if (c == '}') break;
    if (c == '\n') ++FLine;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const int digit = HexDigit(c);
    if (digit < 0) Fail("Invalid binary value");
    if (high < 0) {
      high = digit;
    } else {
      FToken.Bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  ++FPos;
  // An odd number of hex digits leaves a half byte in high, which is refused once the closing
  // brace has been passed.
  if (high >= 0) Fail("Invalid binary value");
  FToken.Kind = TKind::Binary;
}

}  // namespace quillmar::detail
