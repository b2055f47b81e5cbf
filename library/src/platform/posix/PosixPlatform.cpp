// System calls behind the ids, names, folders and socket-folder services.
#include "platform/Platform.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace quillmar::detail {
namespace {

std::string ErrnoText(int Error) { return std::error_code(Error, std::generic_category()).message(); }

// "0777", "1777": the permission bits as chmod takes them.
std::string OctalMode(mode_t Mode) {
  std::string text;
  for (int shift = 9; shift >= 0; shift -= 3) text += static_cast<char>('0' + ((Mode >> shift) & 7));
  return text;
}

// Calls Use with the effective user's password entry, when there is one.
template <typename F>
void WithOwnPasswordEntry(F&& Use) {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
  struct passwd entry {};
  struct passwd* found = nullptr;
  int rc = 0;
  // The hint may be too small; grow up to a sane bound.
  while ((rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (rc == 0 && found != nullptr) Use(*found);
}

}  // namespace

TProcessId CurrentProcessId() noexcept { return static_cast<TProcessId>(::getpid()); }

namespace {

thread_local std::int64_t tThreadId = 0;

}  // namespace

// Asked on every send: the system call is made once per thread. A forked
// child's only thread is the one that forked, and it gets a new id.
std::int64_t CurrentThreadId() noexcept {
  if (tThreadId == 0) {
    static const bool forgetOnFork = ::pthread_atfork(nullptr, nullptr, [] { tThreadId = 0; }) == 0;
    (void)forgetOnFork;
    tThreadId = static_cast<std::int64_t>(::gettid());
  }
  return tThreadId;
}

std::string SystemHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string EffectiveUserLoginName() {
  std::string name;
  WithOwnPasswordEntry([&](const passwd& entry) {
    if (entry.pw_name != nullptr) name = entry.pw_name;
  });
  return name;
}

unsigned long EffectiveUserId() { return static_cast<unsigned long>(::geteuid()); }

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  std::string dir;
  WithOwnPasswordEntry([&](const passwd& entry) {
    if (entry.pw_dir != nullptr) dir = entry.pw_dir;
  });
  return dir;
}

std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(n));
      // A program whose file was replaced while running still knows its name.
      constexpr std::string_view kDeleted = " (deleted)";
      if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
      return path;
    }
    if (buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool PrepareOwnedFolder(const std::string& Folder, std::string* Error) {
  const auto fail = [&](const std::string& reason) {
    if (Error != nullptr) *Error = "Socket folder " + Folder + " " + reason;
    return false;
  };
  if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail("cannot be created: " + ErrnoText(errno));
  }
  struct stat st {};
  if (::lstat(Folder.c_str(), &st) != 0) return fail("cannot be examined: " + ErrnoText(errno));
  if (!S_ISDIR(st.st_mode)) return fail("is not a directory");
  if (st.st_uid != ::geteuid()) return fail("belongs to another user");
  // Whoever may write to the folder may put their own socket in our place;
  // reading it gains nothing, as the socket itself is ours alone (0600).
  if ((st.st_mode & 022) != 0) {
    return fail("is writable by other users (mode " + OctalMode(st.st_mode) +
                "); use a folder only you can write to, or chmod go-w it");
  }
  return true;
}

std::size_t MaxSocketPathLength() { return sizeof(sockaddr_un::sun_path) - 1; }

}  // namespace quillmar::detail
