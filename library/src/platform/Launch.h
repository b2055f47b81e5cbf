// Starting the dispatcher program and keeping no zombie behind.
//
// The dispatcher is spawned in a session of its own, with default signal
// handling, standard input on /dev/null, standard output and error appended
// to GetDispatcherLogPath() (/dev/null when that cannot be opened) and none
// of our other descriptors. The library starts no thread and installs no SIGCHLD handler,
// so a spawned dispatcher that outlives its start-up wait is adopted into a
// process-wide list and reaped when its link is seen broken or when it is
// closed.
#pragma once

#include "platform/Platform.h"
#include "platform/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace quillmar::detail {

// True for an existing regular file this process may execute. A name without
// "/" is looked up in the current folder, not along PATH.
bool IsExecutableFile(const std::string& Path) noexcept;

// A started dispatcher's log above this size is moved to Path + ".1" (the
// previous one replaced) before the next start appends to it.
inline constexpr std::uint64_t kDispatcherLogRotateSize = 4u << 20;

// Opens the log at Path for appending (O_CLOEXEC), creating its folders
// (0700) and the file (0600) when missing, first moving it to Path + ".1"
// when larger than RotateAbove. Refuses (no descriptor) a folder that is not
// the effective user's own real directory or that others may write to, and a
// file that is a symbolic link or anything but the user's regular file.
TUniqueFd OpenDispatcherLog(const std::string& Path, std::uint64_t RotateAbove);

// Spawns Path without arguments, detached. Returns its pid, or -1.
TProcessId SpawnDetached(const std::string& Path) noexcept;

// Reaps Pid if it has ended; true when it has (or is not our child).
bool ChildEnded(TProcessId Pid) noexcept;

// Asks Pid to end (SIGTERM).
bool TerminateProcess(TProcessId Pid) noexcept;

// Remembers a spawned child that is still running, to reap it later.
void AdoptChild(TProcessId Pid);

// Reaps every adopted child that has ended.
void ReapAdoptedChildren() noexcept;

// If Pid is an adopted child, waits up to Timeout for it to end and reaps it.
void AwaitAdoptedChild(TProcessId Pid, std::chrono::milliseconds Timeout) noexcept;

}  // namespace quillmar::detail
