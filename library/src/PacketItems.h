// The '|'-delimited items of a message's text form, read in place.
//
// Codes 1 to 32 end an unquoted item and are skipped between items; code 0
// is an ordinary character. A quoted item runs to the first quote that is
// not doubled (or the end). Shared by TQuillmarMessage and QMDispatcher's
// in-place packet reader, so both read a packet alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <quillmar/rtl/Types.h>

#include "WordScan.h"

namespace quillmar {

constexpr char AsciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Field names and markers match ignoring ASCII letter case.
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

constexpr bool IsItemBlank(char c) noexcept { return static_cast<unsigned char>(c) - 1u < 32u; }

// One '|'-delimited item after another. A quoted item with doubled quotes
// is undone into Scratch, and Unquoted says so: it holds until the next.
class TPacketItems {
 public:
  TPacketItems(std::string_view Text, std::string& Scratch) : FText(Text), FScratch(Scratch) {
    SkipBlanks();
  }

  bool Next(std::string_view& Item, bool& Unquoted) {
    if (FPos >= FText.size()) return false;
    Unquoted = false;
    Item = FText[FPos] == '"' ? Quoted(Unquoted) : Plain();
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == '|') {
      ++FPos;
      SkipBlanks();
    }
    return true;
  }

  // Where the next item starts: reading from there depends on nothing
  // before it.
  std::size_t Position() const noexcept { return FPos; }

 private:
  void SkipBlanks() noexcept {
    while (FPos < FText.size() && IsItemBlank(FText[FPos])) ++FPos;
  }

  // Eight bytes at a time: most of a packet is plain items.
  std::string_view Plain() noexcept {
    const std::size_t start = FPos;
    while (FPos + 8 <= FText.size()) {
      const std::uint64_t word = LoadWord(FText.data() + FPos);
      const std::uint64_t stops = BytesBelow(word, 0x21) | BytesEqual(word, '|');
      if (stops == 0) {
        FPos += 8;
        continue;
      }
      FPos += FirstByte(stops);
      if (FText[FPos] != '\0') return FText.substr(start, FPos - start);
      ++FPos;  // code 0 belongs to the item
    }
    while (FPos < FText.size() && !IsItemBlank(FText[FPos]) && FText[FPos] != '|') ++FPos;
    return FText.substr(start, FPos - start);
  }

  // Up to the first quote that is not doubled, or the end.
  std::string_view Quoted(bool& Unquoted) {
    constexpr auto npos = std::string_view::npos;
    ++FPos;
    std::size_t q = FText.find('"', FPos);
    if (q != npos && Doubled(q)) {
      Unquoted = true;
      FScratch.clear();
      while (q != npos && Doubled(q)) {
        FScratch.append(FText.substr(FPos, q + 1 - FPos));
        FPos = q + 2;
        q = FText.find('"', FPos);
      }
    }
    const std::string_view tail = FText.substr(FPos, q == npos ? npos : q - FPos);
    FPos = q == npos ? FText.size() : q + 1;
    if (!Unquoted) return tail;
    FScratch.append(tail);
    return FScratch;
  }

  bool Doubled(std::size_t quote) const noexcept {
    return quote + 1 < FText.size() && FText[quote + 1] == '"';
  }

  std::string_view FText;
  std::string& FScratch;
  std::size_t FPos = 0;
};

// "Date.Time"; the time part is read from at most 20 characters. Without a
// dot the stamp stays 0.0. ReadInt turns a part into its number, 0 when it
// is none.
template <class ReadInt>
TTimeStamp ReadItemTimeStamp(std::string_view Value, ReadInt ReadIntOrZero) noexcept {
  const std::size_t dot = Value.find('.');
  if (dot == std::string_view::npos) return {};
  TTimeStamp ts;
  ts.Date = ReadIntOrZero(Value.substr(0, dot));
  ts.Time = ReadIntOrZero(Value.substr(dot + 1, 20));
  return ts;
}

}  // namespace quillmar
