/*
 * Builds the paths that log files take on disk from a destination's file name. It expands $(Logs)
 * to a per-user state folder, inserts a date before the first dot of the file name, appends .gz
 * and places rotation part numbers before .gz. Apart from reading the environment and the password
 * database for the folder, these are plain string functions.
 */
#include "LogFileNames.h"

#include <quillmar/rtl/StrUtils.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace quillmar::dispatcher {

namespace {

constexpr std::string_view kLogsMacro = "$(Logs)";
constexpr std::string_view kGzip = ".gz";

std::string HomeFolder() {
  // HOME is used only when it is absolute; otherwise the folder comes from the password entry of
  // the effective user, and "" when neither is there.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return {};
}

std::size_t FileNameStart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

std::string LogsFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return std::string(state) + "/quillmar/logs";
  }
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.local/state/quillmar/logs";
}

std::string ExpandLogsMacro(std::string_view Path) {
  // A path shorter than the macro cannot start with it, so it is returned as given.
  if (Path.size() < kLogsMacro.size() || !SameText(Path.substr(0, kLogsMacro.size()), kLogsMacro)) {
    return std::string(Path);
  }
  const std::string folder = LogsFolder();
  if (folder.empty()) return std::string(Path);
  std::string rest(Path.substr(kLogsMacro.size()));
  std::replace(rest.begin(), rest.end(), '\\', '/');
  // Both "$(Logs)app.log" and "$(Logs)/app.log" become the folder followed by "/app.log".
  if (!rest.empty() && rest.front() != '/') rest.insert(rest.begin(), '/');
  return folder + rest;
}

std::string DatedLogFileName(std::string_view Path, std::string_view Format, TDateTime When) {
  const std::size_t start = FileNameStart(Path);
  // A leading dot belongs to the name, not to an extension.
  std::size_t dot = Path.find('.', start + 1);
  // For "/logs/app.qlog.jsonl", start is 6 and the dot is found at 9, giving
  // "/logs/app-DATE.qlog.jsonl". A name with no dot after its first character gets the date at the
  // end.
  if (dot == std::string_view::npos) dot = Path.size();
  std::string out(Path.substr(0, dot));
  out += '-';
  // The format comes from the sender: it may name the day, never a folder.
  std::string date = FormatDateTime(Format, When);
  std::replace(date.begin(), date.end(), '/', '-');
  std::replace(date.begin(), date.end(), '\0', '-');
  out += date;
  out += Path.substr(dot);
  return out;
}

std::string CompressedLogFileName(std::string_view Path) {
  std::string out(Path);
  if (!Path.ends_with(kGzip)) out += kGzip;
  return out;
}

std::string LogFilePartName(std::string_view Path, int Number) {
  const std::string number = "." + std::to_string(Number);
  // "app.log.gz" with Number 2 gives "app.log.2.gz", and "app.log" gives "app.log.2".
  if (Path.ends_with(kGzip)) {
    return std::string(Path.substr(0, Path.size() - kGzip.size())) + number + std::string(kGzip);
  }
  return std::string(Path) + number;
}

}  // namespace quillmar::dispatcher
