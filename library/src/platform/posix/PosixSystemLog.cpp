// The system's event-log sink: the systemd journal while it runs, else syslog.
#include "platform/Platform.h"

#include <sys/uio.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>

#if QUILLMAR_HAVE_SYSTEMD
// The code location would name this file, not the application that logged.
#define SD_JOURNAL_SUPPRESS_LOCATION 1
#include <systemd/sd-journal.h>
#endif

namespace quillmar::detail {
namespace {

bool JournalRunning() {
#if QUILLMAR_HAVE_SYSTEMD
  return ::access("/run/systemd/journal/socket", F_OK) == 0;
#else
  return false;
#endif
}

bool WriteJournal(std::string_view Source, std::string_view Msg, TQMEventLogEntryType EntryType,
                  std::uint32_t EventID, std::uint16_t Category) {
#if QUILLMAR_HAVE_SYSTEMD
  // sendv keeps line breaks and any other bytes of the text intact.
  const std::string fields[] = {
      "MESSAGE=" + std::string(Msg),
      "PRIORITY=" + std::to_string(SystemLogPriority(EntryType)),
      "SYSLOG_IDENTIFIER=" + std::string(Source),
      "QUILLMAR_EVENT_ID=" + std::to_string(EventID),
      "QUILLMAR_CATEGORY=" + std::to_string(Category),
  };
  iovec iov[std::size(fields)];
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    iov[i].iov_base = const_cast<char*>(fields[i].data());
    iov[i].iov_len = fields[i].size();
  }
  return ::sd_journal_sendv(iov, static_cast<int>(std::size(iov))) >= 0;
#else
  (void)Source, (void)Msg, (void)EntryType, (void)EventID, (void)Category;
  return false;
#endif
}

void WriteSyslog(std::string_view Source, std::string_view Msg, TQMEventLogEntryType EntryType,
                 std::uint32_t EventID, std::uint16_t Category) {
  // syslog's identity is one per process: hold it only for this entry, and
  // keep other writers of this library from swapping it in between.
  static std::mutex lock;
  const std::string ident(Source);
  const std::string text = SyslogText(Msg, EventID, Category);
  std::lock_guard guard(lock);
  ::openlog(ident.c_str(), LOG_PID, LOG_USER);
  ::syslog(SystemLogPriority(EntryType), "%s", text.c_str());
  ::closelog();
}

class TSystemLogSink final : public IQMEventLogSink {
 public:
  // A control character would let a source name forge or split log lines.
  bool Register(std::string_view SourceName) override {
    return std::none_of(SourceName.begin(), SourceName.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u < 0x20 || u == 0x7F;
    });
  }

  bool Write(std::string_view SourceName, std::string_view Msg, TQMEventLogEntryType EntryType,
             std::uint32_t EventID, std::uint16_t Category) override {
    if (JournalRunning() && WriteJournal(SourceName, Msg, EntryType, EventID, Category)) return true;
    // syslog(3) reports nothing back; handing the entry over is all it offers.
    WriteSyslog(SourceName, Msg, EntryType, EventID, Category);
    return true;
  }
};

}  // namespace

std::shared_ptr<IQMEventLogSink> SystemEventLogSink() {
  // Never destroyed: writers may still write from static destructors.
  static auto* sink = new std::shared_ptr<IQMEventLogSink>(std::make_shared<TSystemLogSink>());
  return *sink;
}

const char* SystemEventLogName() { return JournalRunning() ? "journal" : "syslog"; }

}  // namespace quillmar::detail
