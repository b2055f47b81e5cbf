// QMDispatcher: a message's type and time stamp as log formats want them.
//
// Shared by the OTLP and the syslog forms, so one message has the same
// severity and the same instant in both.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <cstdint>
#include <optional>

namespace quillmar::dispatcher {

struct TSeverity {
  int Syslog;  // RFC 5424 severity, 0 (emergency) .. 7 (debug)
  int Otlp;    // OpenTelemetry SeverityNumber, 1 (TRACE) .. 24 (FATAL4)
};

// Errors and exceptions are errors, warnings warnings, info info; notes,
// check points and reminders are notices (the second INFO step); method
// enter/exit and timings are debug; everything else (separators, clearing,
// scratch pad, custom types) is the lowest debug step.
TSeverity SeverityOf(std::int32_t MsgType) noexcept;

struct TInstant {
  std::int64_t UnixMilliseconds;
  int OffsetSeconds;  // of the zone the wall-clock stamp was read in, east positive
};

// The stamp carries the sender's wall clock without a zone; it is read in
// this machine's zone (TZ), which is the sender's when they share a host.
// Nothing for a stamp out of range.
std::optional<TInstant> InstantOf(const TTimeStamp& Stamp) noexcept;

}  // namespace quillmar::dispatcher
