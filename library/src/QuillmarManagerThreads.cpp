// The manager's thread names.
#include <quillmar/QuillmarManager.h>

#include <string>

#include <unistd.h>

namespace quillmar {
namespace {

// The kernel's id of the calling thread, as ps and top show it. Asked every
// time rather than cached, so that a forked child sees its own.
std::int64_t CurrentThreadId() noexcept { return static_cast<std::int64_t>(::gettid()); }

}  // namespace

std::string TQuillmarManager::GetCurrentThreadName() {
  const std::int64_t id = CurrentThreadId();
  std::lock_guard lock(FThreadMapCriticalSection);
  auto [entry, added] = FThreadMap.try_emplace(id);
  if (added) entry->second = std::to_string(id);
  return entry->second;
}

void TQuillmarManager::SetCurrentThreadName(std::string_view ThreadName) {
  const std::int64_t id = CurrentThreadId();
  std::lock_guard lock(FThreadMapCriticalSection);
  // An empty name never names a thread: it is shown by its id again.
  if (ThreadName.empty())
    FThreadMap.erase(id);
  else
    FThreadMap.insert_or_assign(id, std::string(ThreadName));
}

}  // namespace quillmar
