// Reads arbitrary bytes as a page description. Anything it rejects must be
// an ERtfError; what it accepts must be well-formed UTF-8 without control
// characters other than tab and line feed, in runs that are never empty and
// never repeat their neighbour's format.
#include "RtfReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"

namespace {

using quillmar::fuzz::Check;
using namespace quillmar::demo;

void CheckUtf8(std::string_view Text) {
  for (std::size_t i = 0; i < Text.size();) {
    const auto lead = static_cast<unsigned char>(Text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    Check(lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4));
    Check(i + length <= Text.size());
    for (std::size_t k = 1; k < length; ++k)
      Check((static_cast<unsigned char>(Text[i + k]) & 0xC0) == 0x80);
    Check(lead >= 0x20 || lead == '\t' || lead == '\n');
    i += length;
  }
}

bool SameFormat(const TRtfRun& A, const TRtfRun& B) {
  return A.Bold == B.Bold && A.Italic == B.Italic && A.Underline == B.Underline &&
         A.FontSize == B.FontSize && A.Color == B.Color;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TRtfDocument doc;
  try {
    doc = ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const ERtfError&) {
    return 0;
  }
  for (const TRtfParagraph& p : doc.Paragraphs) {
    for (std::size_t i = 0; i < p.Runs.size(); ++i) {
      const TRtfRun& r = p.Runs[i];
      Check(!r.Text.empty());
      Check(r.FontSize >= 0 && r.FontSize <= 3276);
      Check(!r.Color || *r.Color <= 0xFFFFFF);
      Check(i == 0 || !SameFormat(p.Runs[i - 1], r));
      CheckUtf8(r.Text);
    }
  }
  return 0;
}
