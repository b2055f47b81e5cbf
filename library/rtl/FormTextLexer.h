// The tokens of form text, for the form reader.
#pragma once

#include <quillmar/rtl/Filer.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::detail {

struct TFormToken {
  enum class TKind : std::uint8_t { End, Ident, Integer, Float, String, Binary, Symbol };
  TKind Kind = TKind::End;
  char Symbol = 0;
  std::string Text;  // Ident (dots included), String (UTF-8)
  std::int64_t Integer = 0;
  long double Float = 0;
  std::vector<std::uint8_t> Bytes;
  int Line = 1;

  bool Is(char C) const noexcept { return Kind == TKind::Symbol && Symbol == C; }
  bool IsIdent(std::string_view Word) const noexcept;
};

// Splits form text into tokens, one look-ahead at a time. Every fault is an
// EReadError naming the line.
class TFormLexer {
 public:
  explicit TFormLexer(std::string_view Text) : FText(Text) { Advance(); }

  const TFormToken& Current() const noexcept { return FToken; }
  // The current token, moving on to the next.
  TFormToken Take();
  void Advance();

  [[noreturn]] void Fail(std::string_view Message) const { Fail(FToken.Line, Message); }
  [[noreturn]] static void Fail(int Line, std::string_view Message);

 private:
  void SkipBlanks() noexcept;
  void ReadIdent();
  void ReadNumber();
  void ReadString();
  void ReadBinary();
  void AppendCode(std::uint32_t Code);

  std::string_view FText;
  std::size_t FPos = 0;
  int FLine = 1;
  TFormToken FToken;
};

}  // namespace quillmar::detail
