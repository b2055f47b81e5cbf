// QMDispatcher: messages as OpenTelemetry logs (OTLP/HTTP, JSON encoding).
//
// One request body: resourceLogs, one entry per run of messages from the
// same program (service.name = AppName, host.name = ComputerName,
// process.pid), each with one scopeLogs entry (scope "quillmar") holding a
// logRecord per message:
//   timeUnixNano          the sender's stamp (see InstantOf); left out when
//                         the stamp is out of range
//   observedTimeUnixNano  when the dispatcher formed the record
//   severityNumber/Text   SeverityOf(MsgType) / the type's name ("Warning")
//   body                  MsgText
//   attributes            quillmar.msg_type, quillmar.msg_content (ints),
//                         thread.name, quillmar.category, quillmar.type_name,
//                         quillmar.details, quillmar.dispatch_id (strings;
//                         empty ones left out)
// 64-bit numbers are JSON strings, as the protobuf JSON mapping has them.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmar::dispatcher {

// The body for Msgs[From...], taking messages while the body stays within
// MaxBytes (always at least one); From is advanced past those taken.
std::string BuildOtlpLogs(const std::vector<TQuillmarMessage>& Msgs, std::size_t& From,
                          std::size_t MaxBytes, std::int64_t ObservedUnixNanos);

}  // namespace quillmar::dispatcher
