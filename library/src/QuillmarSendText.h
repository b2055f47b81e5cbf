// A buffer for the text of one message, reused by the calling thread.
//
// Most sends build a short text and hand it to the pipeline as a view; the
// thread's buffer keeps its capacity between sends, so they do not allocate.
// A send made while that buffer is still in use (an OnSendMsg handler that
// logs while the outer message still refers to its text), or after the
// thread's buffer was destroyed at thread exit, gets a string of its own.
#pragma once

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace quillmar::detail {

class TSendText {
 public:
  TSendText() noexcept;
  ~TSendText();
  TSendText(const TSendText&) = delete;
  TSendText& operator=(const TSendText&) = delete;

  std::string& Text() noexcept { return *FText; }

 private:
  std::string* FText;
  std::string FOwn;
  bool FShared = false;
};

// Appends Value in signed decimal, as "%d" writes it.
inline void AppendDecimal(std::string& Out, std::int64_t Value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, Value);
  Out.append(digits, result.ptr);
}

// Appends "( a, b )": a point's or a rectangle's coordinates in decimal.
inline void AppendCoordinates(std::string& Out, std::initializer_list<std::int32_t> Values) {
  Out += '(';
  const char* separator = " ";
  for (const std::int32_t value : Values) {
    Out += separator;
    AppendDecimal(Out, value);
    separator = ", ";
  }
  Out += " )";
}

}  // namespace quillmar::detail
