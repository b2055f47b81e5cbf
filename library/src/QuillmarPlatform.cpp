// Names, folders and the dispatcher socket's place.
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/QuillmarProtocol.h>

#include "ConfigText.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace quillmar {
namespace {

// The limit counts UTF-8 characters, not bytes, because TruncateUtf8 counts only lead bytes.
constexpr std::size_t kMaxComputerName = 15;
constexpr std::size_t kMaxUserName = 80;

// An unset variable and one set to an empty value both give "", so every caller treats them the
// same way.
std::string EnvText(const char* Name) {
  const char* value = std::getenv(Name);
  return value != nullptr ? std::string(value) : std::string();
}

// An empty path stays empty, so an empty result from a lookup still reads as "none" after this.
std::string WithSlash(std::string Path) {
  if (!Path.empty() && Path.back() != '/') Path += '/';
  return Path;
}

// Home + Rest, where Rest is "" or starts with "/".
std::string UnderHome(std::string_view Home, std::string_view Rest) {
  while (!Home.empty() && Home.back() == '/') Home.remove_suffix(1);
  // Trailing slashes on Home are dropped so the join has exactly one separator: "/home/a/" and
  // "/Documents" give "/home/a/Documents".
  return std::string(Home) + std::string(Rest);
}

// The value of an XDG_DOCUMENTS_DIR line: a double-quoted "$HOME/..." or
// absolute path, with backslash escapes. "" when it has another form.
std::string XdgDirValue(std::string_view Quoted, std::string_view Home) {
  // Anything not wrapped in a pair of double quotes is rejected outright, which also covers a lone
  // quote character.
  if (Quoted.size() < 2 || Quoted.front() != '"' || Quoted.back() != '"') return {};
  std::string value;
  for (std::size_t i = 1; i + 1 < Quoted.size(); ++i) {
    // A backslash is dropped and the character after it is kept; a backslash just before the
    // closing quote has nothing to escape and is kept as is.
    if (Quoted[i] == '\\' && i + 2 < Quoted.size()) ++i;
    value += Quoted[i];
  }
  constexpr std::string_view kHome = "$HOME";
  // "$HOME" counts only as a whole word, so "$HOMER/x" is not expanded; with no home folder known,
  // the line is given up as "".
  if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
    return Home.empty() ? std::string() : UnderHome(Home, std::string_view(value).substr(kHome.size()));
  }
  // After expansion, only absolute paths are accepted; a relative one yields "".
  return value.starts_with('/') ? value : std::string();
}

std::string XdgDocumentsDir(const std::string& Home) {
  std::string configHome = EnvText("XDG_CONFIG_HOME");
  // An unset or relative XDG_CONFIG_HOME falls back to ~/.config, and with no home folder known
  // there is no file to read.
  if (!configHome.starts_with('/')) {
    if (Home.empty()) return {};
    configHome = UnderHome(Home, "/.config");
  }
  std::string text;
  if (!detail::ReadSmallTextFile(WithSlash(configHome) + "user-dirs.dirs", text)) return {};
  std::string result;
  detail::ForEachLine(text, [&](std::string_view line) {
    line = detail::TrimBlanks(line);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    if (!line.starts_with(kKey)) return;
    std::string value = XdgDirValue(line.substr(kKey.size()), Home);
    if (!value.empty()) result = std::move(value);  // the shell would keep the last
  });
  return result;
}

}  // namespace

namespace detail {

std::string TruncateUtf8(std::string_view Text, std::size_t MaxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80;
    // Cuts before the lead byte of character MaxChars+1, so a multibyte character is never split.
    // With MaxChars 2, "aéb" (a, C3, A9, b) is cut at byte 3, giving "aé".
    if (!continuation && chars++ == MaxChars) return std::string(Text.substr(0, i));
  }
  return std::string(Text);
}

}  // namespace detail

std::string GetComputerNameText() {
  const std::string host = detail::SystemHostName();
  // Keeps only the part before the first dot; a name with no dot is kept whole, since find gives
  // npos.
  return detail::TruncateUtf8(std::string_view(host).substr(0, host.find('.')), kMaxComputerName);
}

std::string GetUserNameText() {
  return detail::TruncateUtf8(detail::EffectiveUserLoginName(), kMaxUserName);
}

std::string GetDocumentsFolder() {
  const std::string home = detail::HomeFolder();
  std::string folder = XdgDocumentsDir(home);
  // Falls back to ~/Documents; with no home folder and no XDG entry the result is "", and
  // WithSlash leaves it empty.
  if (folder.empty() && !home.empty()) folder = UnderHome(home, "/Documents");
  return WithSlash(std::move(folder));
}

std::string GetAppExeDir() {
  const std::string exe = detail::ExecutablePath();
  const auto slash = exe.rfind('/');
  // The slash is kept, so the result ends in "/" unless it is empty.
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string GetAppExeName() {
  const std::string exe = detail::ExecutablePath();
  std::string name = exe.substr(exe.rfind('/') + 1);  // npos + 1 == 0
  const auto dot = name.rfind('.');
  // Only the last extension is removed, and dot > 0 keeps a name such as ".hidden" whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string GetDispatcherSocketPath() {
  std::string path = EnvText("QUILLMAR_DISPATCHER_SOCKET");
  // The override is used verbatim, with no slash or length check here.
  if (!path.empty()) return path;
  const std::string runtimeDir = EnvText("XDG_RUNTIME_DIR");
  // A relative XDG_RUNTIME_DIR is ignored in favour of a per-user folder under /tmp, named by the
  // effective user id.
  const std::string folder = runtimeDir.starts_with('/')
                                 ? WithSlash(runtimeDir) + "quillmar/"
                                 : "/tmp/quillmar-" + std::to_string(detail::EffectiveUserId()) + "/";
  return folder + protocol::kSocketFileName;
}

std::string GetDispatcherLogPath() {
  std::string stateHome = EnvText("XDG_STATE_HOME");
  if (!stateHome.starts_with('/')) {
    const std::string home = detail::HomeFolder();
    if (home.empty()) return {};
    stateHome = UnderHome(home, "/.local/state");
  }
  return WithSlash(stateHome) + "quillmar/dispatcher.log";
}

bool PrepareDispatcherSocketFolder(const std::string& socketPath, std::string* error) {
  const auto fail = [error](std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return false;
  };
  if (socketPath.empty()) return fail("Socket path is empty");
  // The length is measured in bytes against the platform's socket path limit.
  if (socketPath.size() > detail::MaxSocketPathLength()) {
    return fail("Socket path is longer than " + std::to_string(detail::MaxSocketPathLength()) +
                " bytes: " + socketPath);
  }
  const auto slash = socketPath.rfind('/');
  // A path without a slash lives in the current folder, and one whose only slash is the first
  // character lives in "/".
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : socketPath.substr(0, slash);
  return detail::PrepareOwnedFolder(folder, error);
}

}  // namespace quillmar
