/*
 * Reads a small file whole, splits text into lines and trims spaces and tabs from the ends of a
 * piece of text.
 */
#include "ConfigText.h"

#include <fstream>

namespace quillmar::detail {

bool ReadSmallTextFile(const std::string& Path, std::string& Text) {
  Text.clear();
  std::ifstream in(Path, std::ios::binary);
  if (!in.is_open()) return false;
  char chunk[4096];
  // A short final read fails but still reports its bytes through gcount, so they are appended
  // before the loop ends. Reading stops once the limit is passed, and the oversized text is then
  // emptied.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    Text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (Text.size() > kMaxConfigFileSize) break;
  }
  if (Text.size() > kMaxConfigFileSize || in.bad()) Text.clear();
  return true;
}

void ForEachLine(std::string_view Text, const std::function<void(std::string_view)>& Visit) {
  while (!Text.empty()) {
    const auto nl = Text.find('\n');
    std::string_view line = Text.substr(0, nl);
    // A text ending in a line feed yields no empty last line: "a\n" visits only "a", while
    // "a\n\nb" visits "a", "" and "b".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Visit(line);
    if (nl == std::string_view::npos) break;
    Text.remove_prefix(nl + 1);
  }
}

std::string_view TrimBlanks(std::string_view Text) {
  const auto first = Text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = Text.find_last_not_of(" \t");
  return Text.substr(first, last - first + 1);
}

}  // namespace quillmar::detail
