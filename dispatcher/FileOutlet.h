// QMDispatcher: the File destination.
//
// Messages become JSON lines (FormatJsonLine) gathered in a buffer that is
// written when it holds kFileFlushBytes, when its oldest line has waited
// kFileFlushAfter at a Tick, and when the outlet ends, so a file costs one
// write per batch rather than one per message. A compressed file gets one
// gzip member per write.
//
// A file with MaxBytes rotates by size: a plain file before the line that
// would take it past the limit (a single longer line gets a part of its own),
// a compressed one after the member that reached it. MaxParts parts are
// kept, at least one. A file that logs by date changes name when the date
// text of the wall clock changes.
//
// A disk that refuses (full, read-only, no permission) costs the lines of the
// failed write and nothing else: it is reported once, every later write is
// tried afresh, and the first that succeeds reports how many messages were
// lost meanwhile.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "GzipMember.h"
#include "LogFile.h"
#include "Outlet.h"

namespace quillmar::dispatcher {

inline constexpr std::size_t kFileFlushBytes = 256 * 1024;
inline constexpr std::chrono::milliseconds kFileFlushAfter{100};

struct TLogFileSettings {
  std::string Path;              // absolute; the name before date, ".gz" and parts
  std::uint64_t MaxBytes = 0;    // 0: no rotation by size
  int MaxParts = 0;
  bool ByDate = false;
  std::string DateFormat = "yyyymmdd";
  bool Compressed = false;
};

using TWallClock = std::function<std::chrono::system_clock::time_point()>;

// What tests replace: the wall clock that names dated files and write(2).
struct TFileOutletHooks {
  TWallClock Clock = [] { return std::chrono::system_clock::now(); };
  TWriteFunction Write = [](int Fd, const void* Data, std::size_t Size) {
    return ::write(Fd, Data, Size);
  };
};

class TFileOutlet : public TOutlet {
 public:
  TFileOutlet(TLogFileSettings Settings, TReporter Report, TFileOutletHooks Hooks = {});
  ~TFileOutlet() override;
  TFileOutlet(const TFileOutlet&) = delete;
  TFileOutlet& operator=(const TFileOutlet&) = delete;

  void Deliver(const TQuillmarMessage& Msg, std::string_view Packet) override;
  void DeliverPrepared(const TQuillmarMessage& Msg, std::string_view Packet,
                       std::string& JsonLine) override;
  bool TakesLineOnly() const noexcept override { return true; }
  void DeliverLine(std::string_view JsonLine) override;
  void Tick(TOutletClock::time_point Now) override;

  // Writes what the buffer holds now.
  void Flush();
  // The file written now (after the date and ".gz" are applied).
  const std::string& CurrentPath() const noexcept { return FCurrentPath; }
  // Messages lost to failed writes so far.
  std::uint64_t Lost() const noexcept { return FLost; }

 private:
  void FollowDate();
  void AddLine(std::string_view Line);
  bool WriteOut(std::string_view Data, std::string& Error);
  void RotateBySize();
  void Failed(const std::string& Error);

  TLogFileSettings FSettings;
  TReporter FReport;
  TWallClock FClock;
  TLogFile FFile;
  std::string FCurrentPath;
  std::chrono::system_clock::time_point FDateCheckedAt{};
  std::string FBuffer;
  std::size_t FBufferLines = 0;
  TOutletClock::time_point FPendingSince{};
  TGzipWriter FGzip;
  std::uint64_t FLost = 0;
  std::uint64_t FLostReported = 0;
  bool FFailing = false;
};

}  // namespace quillmar::dispatcher
