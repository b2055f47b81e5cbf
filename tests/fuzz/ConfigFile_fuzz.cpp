// Reads arbitrary bytes as the configuration file and as the user's folder
// list, through the library's public lookups, and checks the shape of what
// comes back.
#include <quillmar/QuillmarPlatform.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzCheck.h"

namespace {

using quillmar::fuzz::Check;

// A function-local static holds the temporary folder's path; LLVMFuzzerInitialize sets it once,
// and every run and RemoveFolder at exit read it.
std::string& Folder() {
  static std::string folder;
  return folder;
}

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
}

// Truncation leaves each file holding only this run's input, and binary mode writes the bytes
// unchanged; a failed write aborts the run through Check.
void WriteFile(const std::string& Path, std::string_view Text) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
  Check(out.good());
}

bool OneLine(const std::string& Value) { return Value.find('\n') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qmfuzz-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so it needs the writable buffer of a
  // std::string rather than a literal.
  Check(mkdtemp(pattern.data()) != nullptr);
  Folder() = pattern;
  std::atexit(RemoveFolder);
  // Both variables name the same folder, which is why each run writes both of its files there.
  setenv("QUILLMAR_SYSCONFDIR", Folder().c_str(), 1);
  setenv("XDG_CONFIG_HOME", Folder().c_str(), 1);
  setenv("HOME", "/home/fuzz", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The same bytes go into both files, so one input exercises the configuration reader and the
  // folder-list reader together.
  WriteFile(Folder() + "/5.0.conf", text);
  WriteFile(Folder() + "/user-dirs.dirs", text);

  const std::string install = quillmar::GetInstallPath();
  // An empty install path is accepted; any other must end in '/' and must not start with a blank.
  Check(OneLine(install) && (install.empty() || install.back() == '/'));
  Check(install.empty() || (install.front() != ' ' && install.front() != '\t'));

  const std::string dispatcher = quillmar::GetDispatcherPath();
  Check(OneLine(dispatcher) && !dispatcher.empty());
  Check(dispatcher.front() != ' ' && dispatcher.back() != ' ');

  const std::string documents = quillmar::GetDocumentsFolder();
  // Whatever the folder list holds, the documents folder must come back as one absolute line
  // ending in '/'.
  Check(OneLine(documents) && documents.front() == '/' && documents.back() == '/');
  return 0;
}
