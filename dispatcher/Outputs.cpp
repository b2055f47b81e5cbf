#include "Outputs.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillmar::dispatcher {

namespace {

// Creates every missing folder above the file at Path.
bool MakeParentFolders(const std::string& path, std::string& error) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create folder " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// O_NONBLOCK keeps a FIFO without a reader from blocking the open; only
// regular files are written, so neither a FIFO nor a device can stall us.
int OpenFile(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
}

}  // namespace

bool WriteAll(int Fd, std::string_view Data) {
  while (!Data.empty()) {
    const ssize_t n = write(Fd, Data.data(), Data.size());
    if (n > 0) {
      Data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{Fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

detail::TUniqueFd OpenForAppend(const std::string& Path, std::string& Error) {
  detail::TUniqueFd fd(OpenFile(Path));
  if (!fd.Valid() && errno == ENOENT) {
    if (!MakeParentFolders(Path, Error)) return {};
    fd.Reset(OpenFile(Path));
  }
  if (!fd.Valid()) {
    Error = "cannot open " + Path + ": " + std::strerror(errno);
    return {};
  }
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Error = Path + " is not a regular file";
    return {};
  }
  return fd;
}

}  // namespace quillmar::dispatcher
