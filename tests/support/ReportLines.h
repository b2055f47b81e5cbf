// Reports as lines: the details of a report message split at the CR LF that
// ends every line, and fixed system figures installed for a scope.
#pragma once

#include "platform/SystemFacts.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillmar::test {

// The lines of Details; a trailing part without CR LF is a line too, so a
// missing terminator shows up as a difference.
inline std::vector<std::string> ReportLines(std::string_view Details) {
  std::vector<std::string> lines;
  while (!Details.empty()) {
    const auto end = Details.find("\r\n");
    lines.emplace_back(Details.substr(0, end));
    if (end == std::string_view::npos) {
      lines.back() += "<no CR LF>";
      break;
    }
    Details.remove_prefix(end + 2);
  }
  return lines;
}

// Installs Readers for the scope, then the system's again.
class ScopedFactReaders {
 public:
  explicit ScopedFactReaders(const detail::TSystemFactReaders& Readers) {
    detail::SetSystemFactReaders(&Readers);
  }
  ~ScopedFactReaders() { detail::SetSystemFactReaders(nullptr); }
  ScopedFactReaders(const ScopedFactReaders&) = delete;
  ScopedFactReaders& operator=(const ScopedFactReaders&) = delete;
};

}  // namespace quillmar::test
