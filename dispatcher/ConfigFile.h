// QMDispatcher: the configuration files.
//
// A configuration file holds command-line options without their dashes and
// the aliases that Alias destinations name:
//
//   # comment
//   tcp-port = 3434
//   allow-remote-files = true
//   [aliases]
//   errors = File[Path=$(Logs)/errors.jsonl;MaxSize=1024;MaxParts=5]
//
// Every option is a key of the same name, read by the very parser that reads
// the command line, so an option added there is a key here too. An option
// without a value takes true or false (yes/no, on/off, 1/0). The files read
// are /etc/quillmar/dispatcher.conf ($QUILLMAR_SYSCONFDIR moves the folder),
// then $XDG_CONFIG_HOME/quillmar/dispatcher.conf (else ~/.config/...), or
// only the file that --config names; a later file overrides an earlier one,
// and the command line overrides them all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Options.h"
#include "Routes.h"

namespace quillmar::dispatcher {

// What the files say: options as command-line arguments, and aliases.
struct TDispatcherConfig {
  std::vector<std::string> Args;
  TAliasTable Aliases;
};

// Adds the text of one file (Origin names it in errors). False with
// "origin:line: reason".
bool ReadDispatcherConfig(std::string_view Text, const std::string& Origin,
                          TDispatcherConfig& Config, std::string& Error);

// The files read when --config is not given, in the order they apply.
std::vector<std::string> DefaultDispatcherConfigPaths();

// Reads the files (--config's or the default ones, missing ones skipped),
// then argv over them, into Options and Aliases. False with the reason.
bool LoadDispatcherConfiguration(int argc, char** argv, TDispatcherOptions& Options,
                                 TAliasTable& Aliases, std::string& Error);

}  // namespace quillmar::dispatcher
