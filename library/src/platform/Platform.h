// The platform seam: every system call the platform services need, behind a
// few functions. posix/ implements them; the rest of the library stays free
// of system headers.
#pragma once

#include <quillmar/QuillmarPlatform.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmar::detail {

// A process id as the system counts them; 0 or less is no process.
using TProcessId = std::int64_t;

// This process's id. Asked every time, so that a forked child sees its own.
TProcessId CurrentProcessId() noexcept;
// The kernel's id of the calling thread, as ps and top show it. Asked every
// time, so that a forked child sees its own.
std::int64_t CurrentThreadId() noexcept;

// The host name as the system reports it; "" on failure.
std::string SystemHostName();
// The effective user's login name from the password database; "" when unknown.
std::string EffectiveUserLoginName();
// The effective user's id.
unsigned long EffectiveUserId();
// The home folder: $HOME when set, else the password database's; "" when unknown.
std::string HomeFolder();
// The full path of the running executable; "" when unknown.
std::string ExecutablePath();

// Creates Folder with mode 0700 when missing; true when it is a real
// directory owned by the effective user that neither group nor others may
// write to.
bool PrepareOwnedFolder(const std::string& Folder, std::string* Error);
// The longest path a local socket address holds, without its terminator.
std::size_t MaxSocketPathLength();

// The system's event-log sink (journal, else syslog); lives for the process.
std::shared_ptr<IQMEventLogSink> SystemEventLogSink();
// "journal" or "syslog": where the system sink writes right now; null when
// there is no system log at all.
const char* SystemEventLogName();
// The system log priority of an entry type (6 info, 4 warning, 3 err).
int SystemLogPriority(TQMEventLogEntryType EntryType);
// The text syslog carries, where the event id and category have no fields.
std::string SyslogText(std::string_view Msg, std::uint32_t EventID, std::uint16_t Category);

// At most MaxChars UTF-8 characters of Text, never cutting one in half.
std::string TruncateUtf8(std::string_view Text, std::size_t MaxChars);

}  // namespace quillmar::detail
