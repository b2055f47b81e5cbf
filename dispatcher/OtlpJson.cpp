/*
 * Builds an OTLP/HTTP JSON logs body by appending to strings. BuildOtlpLogs walks the messages
 * from From and opens a new resource entry whenever program, host or pid changes. Each record is
 * built in a scratch string first, so a record that would push the body past MaxBytes is left for
 * the next call.
 */
#include "OtlpJson.h"

#include "RecordMapping.h"
#include "TextFormat.h"

namespace quillmar::dispatcher {

namespace {

void AppendStringAttribute(std::string& out, const char* key, std::string_view value) {
  if (value.empty()) return;
  // A comma goes before every attribute except the first, which is found by the array's opening
  // bracket just before it. Empty strings return before this, so they leave no stray comma.
  if (out.back() != '[') out += ',';
  out += "{\"key\":\"";
  out += key;
  out += "\",\"value\":{\"stringValue\":";
  AppendJsonString(out, value);
  out += "}}";
}

void AppendIntAttribute(std::string& out, const char* key, std::int64_t value) {
  if (out.back() != '[') out += ',';
  out += "{\"key\":\"";
  out += key;
  // The value is written as a quoted decimal, as the protobuf JSON mapping does for 64-bit
  // integers; for example, pid 4321 becomes "4321".
  out += "\",\"value\":{\"intValue\":\"" + std::to_string(value) + "\"}}";
}

bool SameResource(const TQuillmarMessage& a, const TQuillmarMessage& b) {
  return a.AppName() == b.AppName() && a.ComputerName() == b.ComputerName() &&
         a.ProcessID() == b.ProcessID();
}

void AppendResourceStart(std::string& out, const TQuillmarMessage& msg) {
  out += "{\"resource\":{\"attributes\":[";
  AppendStringAttribute(out, "service.name", msg.AppName());
  AppendStringAttribute(out, "host.name", msg.ComputerName());
  AppendIntAttribute(out, "process.pid", msg.ProcessID());
  out += "]},\"scopeLogs\":[{\"scope\":{\"name\":\"quillmar\"},\"logRecords\":[";
}

void AppendRecord(std::string& out, const TQuillmarMessage& msg, std::int64_t observed) {
  out += '{';
  if (const auto instant = InstantOf(msg.TimeStamp())) {
    // Milliseconds times 1000000 gives nanoseconds, so 1500 ms becomes 1500000000. When InstantOf
    // gives nothing, both the field and its trailing comma are left out.
    out += "\"timeUnixNano\":\"" + std::to_string(instant->UnixMilliseconds * 1000000) + "\",";
  }
  out += "\"observedTimeUnixNano\":\"" + std::to_string(observed) + "\"";
  out += ",\"severityNumber\":" + std::to_string(SeverityOf(msg.MsgType()).Otlp);
  out += ",\"severityText\":";
  AppendJsonString(out, MessageTypeName(msg.MsgType()));
  out += ",\"body\":{\"stringValue\":";
  AppendJsonString(out, msg.MsgText());
  out += "},\"attributes\":[";
  AppendIntAttribute(out, "quillmar.msg_type", msg.MsgType());
  AppendIntAttribute(out, "quillmar.msg_content", msg.MsgContent());
  AppendStringAttribute(out, "thread.name", msg.ThreadName());
  AppendStringAttribute(out, "quillmar.category", msg.Category());
  AppendStringAttribute(out, "quillmar.type_name", msg.TypeName());
  AppendStringAttribute(out, "quillmar.details", msg.Details());
  AppendStringAttribute(out, "quillmar.dispatch_id", msg.DispatchID());
  out += "]}";
}

}  // namespace

std::string BuildOtlpLogs(const std::vector<TQuillmarMessage>& Msgs, std::size_t& From,
                          std::size_t MaxBytes, std::int64_t ObservedUnixNanos) {
  static constexpr std::string_view kResourceEnd = "]}]}";
  // Room kept for closing the body: the open resource's four bytes plus the two that end
  // resourceLogs and the body, six in all.
  static constexpr std::size_t kBodyEnd = kResourceEnd.size() + 2;
  std::string out = "{\"resourceLogs\":[";
  const TQuillmarMessage* resource = nullptr;
  std::string record;
  for (; From < Msgs.size(); ++From) {
    const TQuillmarMessage& msg = Msgs[From];
    // Only neighbouring messages are compared, so programs A, B, A give three resource entries.
    const bool newResource = resource == nullptr || !SameResource(*resource, msg);
    record.clear();
    if (newResource) {
      // A record that opens a new resource first closes the previous resource's logRecords,
      // scopeLogs and entry.
      if (resource != nullptr) record.append(kResourceEnd).append(",");
      AppendResourceStart(record, msg);
    } else {
      record += ',';
    }
    AppendRecord(record, msg, ObservedUnixNanos);
    // The first record is taken even past MaxBytes, so each call advances From. A later record
    // that would not fit with the closing bytes stops the loop, leaving From on it.
    if (resource != nullptr && out.size() + record.size() + kBodyEnd > MaxBytes) break;
    out += record;
    resource = &msg;
  }
  out.append(kResourceEnd).append("]}");
  return out;
}

}  // namespace quillmar::dispatcher
