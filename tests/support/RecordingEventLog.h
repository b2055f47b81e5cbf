// An event-log sink that records what reaches the system log, refusing
// registrations and writes on demand; tests install it with SetEventLogSink.
#pragma once

#include <quillmar/QuillmarPlatform.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::test {

struct TEventEntry {
  std::string Source, Msg;
  TQMEventLogEntryType Type;
  std::uint32_t EventID;
  std::uint16_t Category;
};

class TRecordingSink : public IQMEventLogSink {
 public:
  bool Register(std::string_view SourceName) override {
    std::lock_guard lock(FLock);
    Registered.emplace_back(SourceName);
    return AcceptRegistration;
  }
  bool Write(std::string_view SourceName, std::string_view Msg, TQMEventLogEntryType EntryType,
             std::uint32_t EventID, std::uint16_t Category) override {
    std::lock_guard lock(FLock);
    Entries.push_back({std::string(SourceName), std::string(Msg), EntryType, EventID, Category});
    return AcceptWrite;
  }
  void Deregister(std::string_view SourceName) override {
    std::lock_guard lock(FLock);
    Deregistered.emplace_back(SourceName);
  }

  // A copy of the entries written so far; safe while other threads write.
  std::vector<TEventEntry> Written() const {
    std::lock_guard lock(FLock);
    return Entries;
  }
  void ClearWritten() {
    std::lock_guard lock(FLock);
    Entries.clear();
  }

  std::atomic<bool> AcceptRegistration{true};
  std::atomic<bool> AcceptWrite{true};
  std::vector<std::string> Registered, Deregistered;
  std::vector<TEventEntry> Entries;

 private:
  mutable std::mutex FLock;
};

}  // namespace quillmar::test
