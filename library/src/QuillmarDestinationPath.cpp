// Expanding the macro at the start of a log file's path.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/rtl/StrUtils.h>

#include "QuillmarDestinationText.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace quillmar {

namespace {

constexpr char kDelimiter = '/';

std::string WithDelimiter(std::string s) {
  if (s.empty() || s.back() != kDelimiter) s += kDelimiter;
  return s;
}

// The value of a macro this library knows, or nothing: the name is unknown
// (the dispatcher may know it) or the folder it names cannot be found. A
// macro without a value stays in the path as written rather than sending the
// dispatcher to some other folder.
std::optional<std::string> MacroValue(std::string_view name) {
  if (SameText(name, "MyDocs") || SameText(name, "AppExeDir")) {
    std::string folder = SameText(name, "MyDocs") ? GetDocumentsFolder() : GetAppExeDir();
    if (folder.empty()) return std::nullopt;
    return folder;
  }
  if (name.size() >= 2 && name.front() == '%' && name.back() == '%') {
    const std::string var(name.substr(1, name.size() - 2));
    const char* value = std::getenv(var.c_str());
    return std::string(value != nullptr ? value : "");
  }
  return std::nullopt;
}

}  // namespace

std::string TLogFileDestination::ExpandFilePath() const {
  const std::string_view path = FFilePath;
  if (path.find("$(") == std::string_view::npos) return WithDelimiter(FFilePath);
  const std::size_t close = path.find(')');
  if (close == std::string_view::npos) InvalidParameter("FilePath");
  // The macro is expected at the start; the character after ")" is the
  // delimiter that separates it from the rest.
  const std::string_view name = close > 2 ? path.substr(2, close - 2) : std::string_view();
  const std::string_view rest = close + 2 < path.size() ? path.substr(close + 2) : std::string_view();
  std::optional<std::string> value = MacroValue(name);
  if (!value) return WithDelimiter(FFilePath);
  if (rest.empty()) return WithDelimiter(std::move(*value));
  return WithDelimiter(WithDelimiter(std::move(*value)) + std::string(rest));
}

}  // namespace quillmar
