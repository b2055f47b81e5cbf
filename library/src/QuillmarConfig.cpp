// The configuration files: InstallPath and Dispatcher.
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/rtl/StrUtils.h>

#include "ConfigText.h"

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

}  // namespace

std::string GetInstallPath() {
  std::string value;
  ReadConfigValue(MainConfigPath(), "InstallPath", value);
  if (!value.empty() && value.back() != '/') value += '/';
  return value;
}

std::string GetDispatcherPath() {
  std::string value;
  if (!ReadConfigValue(MainConfigPath(), "Dispatcher", value)) {
    ReadConfigValue(PoliciesConfigPath(), "Dispatcher", value);
  }
  return value.empty() ? std::string(kDefaultDispatcher) : value;
}

}  // namespace quillmar
