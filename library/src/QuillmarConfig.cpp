// The configuration files: InstallPath and Dispatcher, and where both
// default to when they say nothing.
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/rtl/StrUtils.h>

#include "ConfigText.h"
#include "DispatcherLookup.h"
#include "platform/Launch.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace quillmar {
namespace {

constexpr const char* kDefaultSysConfDir = "/etc/quillmar";
constexpr const char* kConfigFileName = "5.0.conf";
constexpr const char* kDefaultDispatcher = "QMDispatcher";

std::string SysConfDir() {
  const char* dir = std::getenv("QUILLMAR_SYSCONFDIR");
  std::string result = (dir != nullptr && *dir != '\0') ? dir : kDefaultSysConfDir;
  if (result.back() != '/') result += '/';
  return result;
}

std::string MainConfigPath() { return SysConfDir() + kConfigFileName; }
std::string PoliciesConfigPath() { return SysConfDir() + "policies/" + kConfigFileName; }

// The value of Key in the file at Path ("" when absent). False when the
// file cannot be opened, which is what sends a lookup on to the next file.
bool ReadConfigValue(const std::string& Path, std::string_view Key, std::string& Value) {
  std::string text;
  Value.clear();
  if (!detail::ReadSmallTextFile(Path, text)) return false;
  detail::ForEachLine(text, [&](std::string_view line) {
    line = detail::TrimBlanks(line);
    if (line.empty() || line.front() == '#') return;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return;
    if (SameText(detail::TrimBlanks(line.substr(0, eq)), Key)) {
      Value = detail::TrimBlanks(line.substr(eq + 1));
    }
  });
  return true;
}

std::string WithSlash(std::string_view Folder) {
  std::string result(Folder);
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

}  // namespace

namespace detail {

std::string InstalledProgramFolder() { return WithSlash(QUILLMAR_INSTALL_BINDIR); }

std::string FindDispatcherProgram(std::string_view InstallFolder, std::string_view SearchPath) {
  if (!InstallFolder.empty()) {
    std::string installed = WithSlash(InstallFolder) + kDefaultDispatcher;
    if (IsExecutableFile(installed)) return installed;
  }
  while (!SearchPath.empty()) {
    const auto colon = SearchPath.find(':');
    const std::string_view folder = SearchPath.substr(0, colon);
    // A relative entry would make the program depend on the current folder.
    if (folder.starts_with('/')) {
      std::string candidate = WithSlash(folder) + kDefaultDispatcher;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    SearchPath.remove_prefix(colon + 1);
  }
  return kDefaultDispatcher;
}

}  // namespace detail

std::string GetInstallPath() {
  std::string value;
  ReadConfigValue(MainConfigPath(), "InstallPath", value);
  return value.empty() ? detail::InstalledProgramFolder() : WithSlash(value);
}

std::string GetDispatcherPath() {
  std::string value;
  if (!ReadConfigValue(MainConfigPath(), "Dispatcher", value)) {
    ReadConfigValue(PoliciesConfigPath(), "Dispatcher", value);
  }
  if (!value.empty()) return value;
  const char* searchPath = std::getenv("PATH");
  return detail::FindDispatcherProgram(detail::InstalledProgramFolder(),
                                       searchPath != nullptr ? searchPath : "");
}

}  // namespace quillmar
