// The file a dispatcher that we start writes its output to.
#include "platform/Launch.h"
#include "platform/Platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmar::detail {
namespace {

// Makes the missing folders above Folder, 0700 as XDG wants for state; any
// that cannot be made shows when Folder itself is checked.
void MakeParentFolders(const std::string& Folder) {
  for (auto slash = Folder.find('/', 1); slash != std::string::npos; slash = Folder.find('/', slash + 1)) {
    ::mkdir(Folder.substr(0, slash).c_str(), 0700);
  }
}

// A descriptor above the standard three, so that setting up the child's
// standard streams never overwrites it.
int AboveStandardStreams(int Fd) noexcept {
  if (Fd > STDERR_FILENO) return Fd;
  const int moved = ::fcntl(Fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  CloseDescriptor(Fd);
  return moved;
}

}  // namespace

TUniqueFd OpenDispatcherLog(const std::string& Path, std::uint64_t RotateAbove) {
  const auto slash = Path.rfind('/');
  if (slash == std::string::npos || slash == 0) return {};
  const std::string folder = Path.substr(0, slash);
  MakeParentFolders(folder);
  if (!PrepareOwnedFolder(folder, nullptr)) return {};

  struct stat info {};
  if (::lstat(Path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) > RotateAbove) {
    ::rename(Path.c_str(), (Path + ".1").c_str());
  }
  // O_NONBLOCK only so that a FIFO planted in our place cannot hang us here.
  TUniqueFd file(AboveStandardStreams(
      ::open(Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK,
             0600)));
  if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_uid != ::geteuid() || ::fcntl(file.Get(), F_SETFL, O_APPEND) != 0) {
    return {};
  }
  return file;
}

}  // namespace quillmar::detail
