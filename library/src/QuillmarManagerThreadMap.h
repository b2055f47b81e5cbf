// The manager's thread names, kept out of its public header.
#pragma once

#include <quillmar/QuillmarManager.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace quillmar {

// Every change takes a version number never used before, by any map, so a
// thread's cached name (tagged with the version it was read at) is known to
// be stale as soon as any name changes, even in a map made anew at the same
// address.
struct TQuillmarManager::TThreadMap : std::unordered_map<std::int64_t, std::string> {
  static std::uint64_t NextVersion() noexcept {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  void Changed() noexcept { Version.store(NextVersion(), std::memory_order_release); }
  void clear() noexcept {
    unordered_map::clear();
    Changed();
  }

  std::atomic<std::uint64_t> Version{NextVersion()};
};

}  // namespace quillmar
