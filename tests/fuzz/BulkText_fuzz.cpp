// Reads arbitrary file contents as the file and stream sends do: decoded
// text, its lines and the hex dump. The text must be well-formed UTF-8
// without a code 0, every line must end in CR LF with no other break in
// it, and the dump must have one line per 8 slots.
#include <quillmar/rtl/Unicode.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "logger/BulkText.h"
#include "logger/HexDump.h"

namespace {

using quillmar::fuzz::Check;
using namespace quillmar;

bool WellFormedUtf8(std::string_view Text) { return Utf16ToUtf8(Utf8ToUtf16(Text)) == Text; }

void CheckLines(std::string_view Lines) {
  Check(Lines.empty() || Lines.ends_with("\r\n"));
  std::size_t start = 0;
  while (start < Lines.size()) {
    const std::size_t end = Lines.find("\r\n", start);
    Check(end != std::string_view::npos);
    Check(Lines.substr(start, end - start).find_first_of("\r\n") == std::string_view::npos);
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const bool cut : {false, true}) {
    const std::string text = detail::DecodeText(bytes, cut);
    Check(text.find('\0') == std::string::npos);
    Check(WellFormedUtf8(text));
    std::string lines;
    detail::AppendTextLines(lines, text);
    CheckLines(lines);
  }
  const std::uint64_t position = size > 0 ? data[0] % 8 : 0;
  std::string dump;
  detail::AppendHexLines(dump, position, std::span(data, size));
  CheckLines(dump);
  std::size_t lines = 0;
  for (std::size_t at = dump.find("\r\n"); at != std::string::npos; at = dump.find("\r\n", at + 2))
    ++lines;
  Check(lines == (size == 0 ? 0 : (position + size + 7) / 8));
  Check(WellFormedUtf8(dump));
  return 0;
}
