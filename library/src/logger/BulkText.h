// Bytes of a file or stream read as lines of text, for the file, stream
// and XML sends.
//
// A byte-order mark picks the encoding (EF BB BF UTF-8, FF FE UTF-16LE,
// FE FF UTF-16BE) and is dropped. Without one: text whose first code units
// all look like UTF-16 of the Latin range (every other byte 0, the others
// not) is read as that UTF-16, since every other reading would stop at its
// second byte; else valid UTF-8 is UTF-8, and anything else is Latin-1.
// Lines end at CR LF, a lone LF or a lone CR; a code 0 ends the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar::detail {

enum class TTextEncoding : std::uint8_t {
  Utf8Bom, Utf16LeBom, Utf16BeBom, Utf16LeBare, Utf16BeBare, Utf8, Latin1
};

// Cut: Bytes is the front of a longer text, so a sequence cut at its end
// is not a fault of the encoding.
TTextEncoding DetectTextEncoding(std::string_view Bytes, bool Cut) noexcept;

// The UTF-8 text of Bytes up to its first code 0, without the mark. Ill-formed
// sequences of a marked UTF-8 text and lone surrogates of UTF-16 become
// U+FFFD; a cut sequence at the end of a Cut text is dropped.
std::string DecodeText(std::string_view Bytes, bool Cut);

// Appends each line of Text (UTF-8, no code 0) followed by CR LF; an empty
// Text appends nothing and a break at its very end makes no empty line.
void AppendTextLines(std::string& Out, std::string_view Text);

}  // namespace quillmar::detail
