#include <quillmar/Images.h>

#include <array>

namespace quillmar {
namespace {

// Both digits of every byte value, so the loop does one load and one
// two-byte copy per byte.
constexpr std::array<char, 512> kHexPairs = [] {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<char, 512> pairs{};
  for (int byte = 0; byte < 256; ++byte) {
    pairs[2 * byte] = digits[byte >> 4];
    pairs[2 * byte + 1] = digits[byte & 0xF];
  }
  return pairs;
}();

}  // namespace

void AppendHexText(std::string& Out, std::string_view Data) {
  const std::size_t start = Out.size();
  Out.resize(start + 2 * Data.size());
  char* out = Out.data() + start;
  for (const char c : Data) {
    const char* pair = &kHexPairs[2 * static_cast<unsigned char>(c)];
    out[0] = pair[0];
    out[1] = pair[1];
    out += 2;
  }
}

}  // namespace quillmar
