// The manager's thread names.
#include <quillmar/QuillmarManager.h>

#include <mutex>
#include <string>

#include "QuillmarManagerThreadMap.h"
#include "ThreadScratch.h"
#include "platform/Platform.h"

namespace quillmar {

using detail::CurrentThreadId;

namespace {

// Every send asks for its thread's name: each thread keeps the one it read
// last, with the map's version then, and takes the lock again only after a
// change.
struct TCachedName {
  std::uint64_t Version = 0;
  std::string Name;
};


}  // namespace

std::string TQuillmarManager::GetCurrentThreadName() {
  TCachedName fallback;
  TCachedName& tCachedName = detail::TThreadScratch<TCachedName>::Get(fallback);
  const std::uint64_t version = FThreadMap->Version.load(std::memory_order_acquire);
  if (tCachedName.Version == version) return tCachedName.Name;
  const std::int64_t id = CurrentThreadId();
  std::lock_guard lock(FThreadMapLock);
  auto [entry, added] = FThreadMap->try_emplace(id);
  if (added) entry->second = std::to_string(id);
  // Read under the lock: a change made since is newer than what we keep.
  tCachedName.Version = FThreadMap->Version.load(std::memory_order_relaxed);
  tCachedName.Name = entry->second;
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
  FThreadMap->Changed();
}

}  // namespace quillmar
