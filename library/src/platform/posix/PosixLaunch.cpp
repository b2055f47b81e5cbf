/*
 * Spawns the dispatcher with posix_spawn, using file actions and attributes built by two helpers;
 * both are destroyed after the spawn whether it worked or not. A mutex-guarded list of adopted
 * child pids lets later calls reap the children that have ended, or wait a bounded time for one of
 * them. ChildEnded does the reaping in every path; Forget expects the caller to hold the list's
 * lock.
 */
#include "platform/Launch.h"

#include <quillmar/QuillmarPlatform.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quillmar::detail {
namespace {

struct TAdopted {
  std::mutex Lock;
  std::vector<TProcessId> Pids;
};

TAdopted& Adopted() {
  // Allocated once and never deleted, so calls made while other statics are destroyed at exit
  // still find a live list.
  static TAdopted* adopted = new TAdopted;  // reachable at exit, never destroyed
  return *adopted;
}

// Log: the descriptor standard output and error go to, or -1 for /dev/null.
bool PrepareActions(posix_spawn_file_actions_t& Actions, int Log) noexcept {
  if (posix_spawn_file_actions_init(&Actions) != 0) return false;
  // Order matters: fd 1 is set before fd 2 is made a copy of it, so standard error follows
  // standard output into the log or /dev/null.
  bool ok = posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
            (Log >= 0 ? posix_spawn_file_actions_adddup2(&Actions, Log, 1) == 0
                      : posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0) == 0) &&
            posix_spawn_file_actions_adddup2(&Actions, 1, 2) == 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // The dispatcher must not hold the application's sockets or pipes open.
  ok = ok && posix_spawn_file_actions_addclosefrom_np(&Actions, 3) == 0;
#endif
  // On failure the actions are destroyed here, so the caller destroys them only after success.
  if (!ok) posix_spawn_file_actions_destroy(&Actions);
  return ok;
}

bool PrepareAttributes(posix_spawnattr_t& Attributes) noexcept {
  if (posix_spawnattr_init(&Attributes) != 0) return false;
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  // Every signal goes back to its default handling in the child and none stays blocked, whatever
  // the application ignores or masks.
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;  // no terminal signals from the application's session
#endif
  const bool ok = posix_spawnattr_setsigdefault(&Attributes, &all) == 0 &&
                  posix_spawnattr_setsigmask(&Attributes, &none) == 0 &&
                  posix_spawnattr_setflags(&Attributes, flags) == 0;
  if (!ok) posix_spawnattr_destroy(&Attributes);
  return ok;
}

void Forget(TProcessId Pid) {
  auto& pids = Adopted().Pids;
  // Removes every copy of Pid; the caller must hold Adopted().Lock.
  pids.erase(std::remove(pids.begin(), pids.end(), Pid), pids.end());
}

// A log that cannot be had costs only the dispatcher's output, never its start.
TUniqueFd OpenLogOrNone() noexcept {
  // The function is noexcept, so anything thrown while building the path or opening the log is
  // caught here and becomes "no log".
  try {
    return OpenDispatcherLog(GetDispatcherLogPath(), kDispatcherLogRotateSize);
  } catch (...) {
    return {};
  }
}

}  // namespace

bool IsExecutableFile(const std::string& Path) noexcept {
  struct stat info {};
  return !Path.empty() && ::stat(Path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(Path.c_str(), X_OK) == 0;
}

TProcessId SpawnDetached(const std::string& Path) noexcept {
  // The parent's descriptor closes when log goes out of scope; the child keeps its own copy
  // through the dup2 action.
  const TUniqueFd log = OpenLogOrNone();
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (!PrepareActions(actions, log.Get())) return -1;
  if (!PrepareAttributes(attributes)) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  pid_t pid = -1;
  // The path doubles as argv[0], and there are no other arguments. posix_spawn does not change
  // argv, so the const_cast is only for its signature.
  char* argv[] = {const_cast<char*>(Path.c_str()), nullptr};
  // posix_spawn reports failure through its return value and may leave pid undefined, so pid is
  // reset to -1.
  if (posix_spawn(&pid, Path.c_str(), &actions, &attributes, argv, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool ChildEnded(TProcessId Pid) noexcept {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(static_cast<pid_t>(Pid), &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // 0 means still running. A reaped pid, or an error such as ECHILD for a pid that is not our
  // child, counts as ended.
  return r != 0;
}

bool TerminateProcess(TProcessId Pid) noexcept {
  // Pid 0 or less is never signalled, since kill would then reach a whole process group or every
  // process.
  return Pid > 0 && ::kill(static_cast<pid_t>(Pid), SIGTERM) == 0;
}

void AdoptChild(TProcessId Pid) {
  std::lock_guard lock(Adopted().Lock);
  Adopted().Pids.push_back(Pid);
}

void ReapAdoptedChildren() noexcept {
  std::lock_guard lock(Adopted().Lock);
  auto& pids = Adopted().Pids;
  // ChildEnded reaps each finished child as it is tested, so removal and reaping happen in one
  // pass.
  pids.erase(std::remove_if(pids.begin(), pids.end(), ChildEnded), pids.end());
}

void AwaitAdoptedChild(TProcessId Pid, std::chrono::milliseconds Timeout) noexcept {
  std::lock_guard lock(Adopted().Lock);
  const auto& pids = Adopted().Pids;
  // A pid that was never adopted returns at once, without waiting.
  if (std::find(pids.begin(), pids.end(), Pid) == pids.end()) return;
  const auto deadline = std::chrono::steady_clock::now() + Timeout;
  // Polls every 5 ms with the lock held, so other adopt or reap calls wait up to Timeout.
  while (!ChildEnded(Pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Only reached once the child is reaped; a pid that timed out stays adopted.
  Forget(Pid);
}

}  // namespace quillmar::detail
