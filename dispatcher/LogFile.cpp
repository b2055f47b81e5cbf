/*
 * Appends to one log file through an injected write function and keeps FSize as the file's length.
 * FSize starts from fstat at Open and grows only by whole appends. Append cuts a partial write
 * back to FSize. Rotate shifts the numbered parts and resets FSize, and leaves the file closed
 * until Open is called again.
 */
#include "LogFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "LogFileNames.h"
#include "Outputs.h"

namespace quillmar::dispatcher {

TLogFile::TLogFile(TWriteFunction Write) : FWrite(std::move(Write)) {}

bool TLogFile::Open(const std::string& Path, std::string& Error) {
  FFd = OpenForAppend(Path, Error);
  if (!FFd.Valid()) return false;
  struct stat st {};
  FPath = Path;
  FSize = fstat(FFd.Get(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return true;
}

void TLogFile::Close() noexcept { FFd.Reset(); }

bool TLogFile::Append(std::string_view Data, std::string& Error) {
  std::string_view rest = Data;
  while (!rest.empty()) {
    const ssize_t n = FWrite(FFd.Get(), rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A write that returns 0 sets no errno, so it is reported as ENOSPC.
      const int err = n < 0 ? errno : ENOSPC;
      // Truncation is needed only when some bytes got through.
      if (rest.size() != Data.size()) {
        // Best effort: a disk too full for the tail usually still shrinks.
        (void)ftruncate(FFd.Get(), static_cast<off_t>(FSize));
      }
      Error = "cannot write " + FPath + ": " + std::strerror(err);
      return false;
    }
  }
  FSize += Data.size();
  return true;
}

bool TLogFile::Rotate(int Keep, std::string& Error) {
  Close();
  // With Keep 3, part 3 is removed, 2 becomes 3, 1 becomes 2 and the file itself becomes 1; a
  // missing part (ENOENT) is skipped.
  if (Keep < 1) Keep = 1;
  std::remove(LogFilePartName(FPath, Keep).c_str());
  for (int part = Keep - 1; part >= 0; --part) {
    const std::string from = part == 0 ? FPath : LogFilePartName(FPath, part);
    if (std::rename(from.c_str(), LogFilePartName(FPath, part + 1).c_str()) != 0 &&
        errno != ENOENT) {
      Error = "cannot rotate " + from + ": " + std::strerror(errno);
      return false;
    }
  }
  FSize = 0;
  return true;
}

}  // namespace quillmar::dispatcher
