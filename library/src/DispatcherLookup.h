// Where the dispatcher program is looked for when no configuration names it.
#pragma once

#include <string>
#include <string_view>

namespace quillmar::detail {

// The folder the programs were installed to (the build's install prefix),
// with a trailing "/".
std::string InstalledProgramFolder();

// InstallFolder + "QMDispatcher" when that is an executable file; else the
// first executable "QMDispatcher" in the absolute folders of SearchPath
// (":"-separated, as PATH; relative and empty entries are skipped); else the
// bare name "QMDispatcher", which whoever starts it takes from the current
// folder.
std::string FindDispatcherProgram(std::string_view InstallFolder, std::string_view SearchPath);

}  // namespace quillmar::detail
