// The event-log writer and the process-wide choice of its sink.
#include <quillmar/QuillmarPlatform.h>

#include "platform/Platform.h"

#include <mutex>
#include <string>
#include <utility>

namespace quillmar {
namespace {

struct TSinkOverride {
  std::mutex Lock;
  std::shared_ptr<IQMEventLogSink> Sink;
};

// Never destroyed: writers deregister from static destructors at exit.
TSinkOverride& SinkOverride() {
  static auto* instance = new TSinkOverride;
  return *instance;
}

}  // namespace

namespace detail {

int SystemLogPriority(TQMEventLogEntryType EntryType) {
  switch (EntryType) {
    case etWarning:
      return 4;
    case etError:
      return 3;
    case etInfo:
      break;
  }
  return 6;
}

std::string SyslogText(std::string_view Msg, std::uint32_t EventID, std::uint16_t Category) {
  return "[event " + std::to_string(EventID) + ", category " + std::to_string(Category) + "] " +
         std::string(Msg);
}

}  // namespace detail

void SetEventLogSink(std::shared_ptr<IQMEventLogSink> Sink) {
  auto& current = SinkOverride();
  std::lock_guard lock(current.Lock);
  current.Sink = std::move(Sink);
}

std::shared_ptr<IQMEventLogSink> GetEventLogSink() {
  auto& current = SinkOverride();
  {
    std::lock_guard lock(current.Lock);
    if (current.Sink) return current.Sink;
  }
  return detail::SystemEventLogSink();
}

TQMEventLog::TQMEventLog(std::string_view SourceName) : FSourceName(SourceName) {}

TQMEventLog::~TQMEventLog() {
  if (FHandle != 0) FSink->Deregister(FSourceName);
}

std::uintptr_t TQMEventLog::Handle() const {
  std::lock_guard lock(FLock);
  return FHandle;
}

std::shared_ptr<IQMEventLogSink> TQMEventLog::OpenSource() {
  std::lock_guard lock(FLock);
  if (FHandle != 0) return FSink;
  if (FSourceName.empty()) throw EQMEventLogException("Event log source name not specified");
  auto sink = GetEventLogSink();
  if (!sink->Register(FSourceName)) throw EQMEventLogException("Could not register event source");
  FSink = std::move(sink);
  FHandle = 1;
  return FSink;
}

bool TQMEventLog::WriteEntry(std::string_view Msg, TQMEventLogEntryType EntryType,
                             std::uint32_t EventID, std::uint16_t Category) {
  // The write runs outside the lock: a slow log must not serialise threads
  // more than the log itself does.
  return OpenSource()->Write(FSourceName, Msg, EntryType, EventID, Category);
}

}  // namespace quillmar
