/*
 * Reads dispatcher.conf files into command-line arguments plus an alias table, then parses those
 * arguments followed by the real command line. The real options therefore come after the file's.
 * Each setting is checked as it is read, by running the option parser over all accepted arguments
 * so far, so an error names the file and line. --config chooses a single file, which must exist.
 * Otherwise the system file and then the user file are read when present, the user file's
 * arguments going after.
 */
#include "ConfigFile.h"

#include <quillmar/rtl/StrUtils.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quillmar::dispatcher {

namespace {

constexpr std::string_view kFileName = "/dispatcher.conf";

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool ParseArgs(std::vector<std::string> args, TDispatcherOptions& options, std::string& error) {
  // The parser expects a program name in argv[0]. The vector is a by-value copy, so each data()
  // pointer stays valid for the call.
  args.insert(args.begin(), "QMDispatcher");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseDispatcherOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// The command-line form of "key = value", checked together with the lines
// before it. An option that parses without a value is a switch, given for
// true and left out for false.
bool OptionArgs(std::string_view key, std::string_view value, std::vector<std::string>& args,
                std::string& error) {
  // Probes the bare option: an "unknown option" failure means the key is no setting; any other
  // failure means it takes a value; success means it is a switch.
  const std::string option = "--" + std::string(key);
  TDispatcherOptions scratch;
  std::string bare;
  if (!ParseArgs({option}, scratch, bare)) {
    if (bare.starts_with("unknown option")) {
      return error = "unknown setting '" + std::string(key) + "'", false;
    }
    args.push_back(option + "=" + std::string(value));
    TDispatcherOptions checked;
    // Parses the whole list into throwaway options, so a value is checked together with earlier
    // lines. A rejected argument is popped, leaving only accepted ones in Args.
    return ParseArgs(args, checked, error) || (args.pop_back(), false);
  }
  static constexpr std::string_view kTrue[] = {"true", "yes", "on", "1"};
  static constexpr std::string_view kFalse[] = {"false", "no", "off", "0"};
  for (std::string_view t : kTrue) {
    if (SameText(value, t)) return args.push_back(option), true;
  }
  for (std::string_view f : kFalse) {
    // A false word adds nothing, since leaving a switch out is its false.
    if (SameText(value, f)) return true;
  }
  error = std::string(key) + " takes true or false, not '" + std::string(value) + "'";
  return false;
}

// A missing file returns true with exists false; only a stream error while reading returns false.
bool ReadFile(const std::string& path, std::string& text, bool& exists) {
  std::ifstream in(path, std::ios::binary);
  exists = in.is_open();
  if (!exists) return true;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return !in.bad();
}

std::string ConfigHome() {
  // Only absolute paths count: a relative XDG_CONFIG_HOME falls back to HOME/.config, and with
  // neither only the system file is read.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x != nullptr && x[0] == '/') return x;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::string(home) + "/.config";
  }
  return {};
}

// --config FILE or --config=FILE, taken out of the arguments.
bool TakeConfigOption(std::vector<std::string>& args, std::string& path, bool& given,
                      std::string& error) {
  // Every occurrence is removed, and the last one's file is used. --i rechecks the index the erase
  // shifted into; a trailing "--config" is an error.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--config") {
      if (i + 1 >= args.size()) return error = "--config needs a file", false;
      path = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    } else if (args[i].starts_with("--config=")) {
      path = args[i].substr(9);
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      continue;
    }
    given = true;
    --i;
  }
  return true;
}

}  // namespace

bool ReadDispatcherConfig(std::string_view Text, const std::string& Origin,
                          TDispatcherConfig& Config, std::string& Error) {
  bool aliases = false;
  int number = 0;
  std::istringstream lines{std::string(Text)};
  for (std::string raw; std::getline(lines, raw);) {
    ++number;
    // Gives errors such as "/etc/quillmar/dispatcher.conf:12: ".
    const std::string where = Origin + ":" + std::to_string(number) + ": ";
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      // "[aliases" without a closing bracket leaves the section empty and so is refused.
      const std::string_view section = line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : "";
      if (!SameText(section, "aliases") && !SameText(section, "dispatcher")) {
        return Error = where + "unknown section " + std::string(line), false;
      }
      // The section lasts until the next header; lines before any header are dispatcher settings.
      aliases = SameText(section, "aliases");
      continue;
    }
    const std::size_t eq = line.find('=');
    const std::string_view key = Trim(line.substr(0, eq));
    if (eq == std::string_view::npos || key.empty()) {
      return Error = where + "expected \"name = value\"", false;
    }
    const std::string_view value = Trim(line.substr(eq + 1));
    if (aliases) {
      // A later line for the same alias key replaces the earlier one; an empty value is kept.
      Config.Aliases[AliasKey(key)] = std::string(value);
    } else if (key == "config" || key.starts_with("-")) {
      return Error = where + "'" + std::string(key) + "' is not a setting", false;
    } else if (std::string reason; !OptionArgs(key, value, Config.Args, reason)) {
      return Error = where + reason, false;
    }
  }
  return true;
}

std::vector<std::string> DefaultDispatcherConfigPaths() {
  // An empty QUILLMAR_SYSCONFDIR counts as unset.
  const char* sys = std::getenv("QUILLMAR_SYSCONFDIR");
  std::vector<std::string> paths{
      std::string(sys != nullptr && sys[0] != '\0' ? sys : "/etc/quillmar") + std::string(kFileName)};
  if (const std::string home = ConfigHome(); !home.empty()) {
    paths.push_back(home + "/quillmar" + std::string(kFileName));
  }
  return paths;
}

bool LoadDispatcherConfiguration(int argc, char** argv, TDispatcherOptions& Options,
                                 TAliasTable& Aliases, std::string& Error) {
  std::vector<std::string> cli(argv + 1, argv + argc);
  std::string chosen;
  bool given = false;
  if (!TakeConfigOption(cli, chosen, given, Error)) return false;
  TDispatcherConfig config;
  for (const std::string& path : given ? std::vector<std::string>{chosen}
                                       : DefaultDispatcherConfigPaths()) {
    std::string text;
    bool exists = false;
    if (!ReadFile(path, text, exists)) return Error = "cannot read " + path, false;
    // A missing file named by --config is an error; a missing default file is passed over.
    if (!exists && given) return Error = "cannot open the configuration " + path, false;
    if (exists && !ReadDispatcherConfig(text, path, config, Error)) return false;
  }
  std::vector<std::string> all = config.Args;
  all.insert(all.end(), cli.begin(), cli.end());
  // The aliases are handed out even when the final parse fails.
  Aliases = std::move(config.Aliases);
  return ParseArgs(std::move(all), Options, Error);
}

}  // namespace quillmar::dispatcher
