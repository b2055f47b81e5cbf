/*
 * Maps a message's type to syslog and OTLP severities, and its zone-less wall-clock stamp to a
 * Unix instant plus the local zone offset.
 */
#include "RecordMapping.h"

#include <ctime>

namespace quillmar::dispatcher {

namespace {

// The stamp's day number of 1970-01-01 (day 1 is 0001-01-01).
constexpr std::int64_t kUnixEpochDay = 719163;

}  // namespace

TSeverity SeverityOf(std::int32_t MsgType) noexcept {
  switch (MsgType) {
    case qmmError:
      return {3, 17};
    case qmmException:
      return {3, 18};
    case qmmWarning:
      return {4, 13};
    case qmmInfo:
      return {6, 9};
    case qmmNote:
    case qmmCheckPoint:
    case qmmReminder:
      return {5, 10};
    case qmmEnterMethod:
    case qmmExitMethod:
    case qmmExitMethodCollapse:
    case qmmTiming:
      return {7, 5};
    default:
      return {7, 1};
  }
}

std::optional<TInstant> InstantOf(const TTimeStamp& Stamp) noexcept {
  if (Stamp.Date < 1 || Stamp.Date > 3652059 || Stamp.Time < 0 || Stamp.Time >= 86400000) {
    return std::nullopt;
  }
  // For example, Date 719164 and Time 3600500 give 1 * 86400 + 3600 = 90000 wall seconds, for now
  // taken as if they were UTC.
  const std::int64_t wallSeconds = (Stamp.Date - kUnixEpochDay) * 86400 + Stamp.Time / 1000;
  const auto wall = static_cast<std::time_t>(wallSeconds);
  std::tm fields{};
  if (gmtime_r(&wall, &fields) == nullptr) return std::nullopt;
  fields.tm_isdst = -1;
  // gmtime_r splits the wall seconds into fields and mktime reads them back as local time, with
  // DST left to it; the difference is the zone's offset, e.g. 7200 for a zone two hours east.
  const std::time_t real = mktime(&fields);
  // A -1 from mktime means failure, except when the wall time itself was -1 s.
  if (real == static_cast<std::time_t>(-1) && wallSeconds != -1) return std::nullopt;
  return TInstant{static_cast<std::int64_t>(real) * 1000 + Stamp.Time % 1000,
                  static_cast<int>(wallSeconds - real)};
}

}  // namespace quillmar::dispatcher
