// The manager's thread names.
#include <quillmar/QuillmarManager.h>

#include <mutex>
#include <string>

#include "QuillmarManagerThreadMap.h"
#include "platform/Platform.h"

namespace quillmar {

using detail::CurrentThreadId;

std::string TQuillmarManager::GetCurrentThreadName() {
  const std::int64_t id = CurrentThreadId();
  std::lock_guard lock(FThreadMapLock);
  auto [entry, added] = FThreadMap->try_emplace(id);
  if (added) entry->second = std::to_string(id);
  return entry->second;
}

void TQuillmarManager::SetCurrentThreadName(std::string_view ThreadName) {
  const std::int64_t id = CurrentThreadId();
  std::lock_guard lock(FThreadMapLock);
  // An empty name never names a thread: it is shown by its id again.
  if (ThreadName.empty())
    FThreadMap->erase(id);
  else
    FThreadMap->insert_or_assign(id, std::string(ThreadName));
}

}  // namespace quillmar
