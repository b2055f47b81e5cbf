/*
 * Builds one RFC 5424 syslog line from a message: a priority from the severity, a time stamp with
 * zone offset, four cleaned header fields, a structured-data element with the non-empty
 * parameters, and the text after a byte-order mark. FrameOctetCounted then prefixes the line with
 * its length for TCP.
 */
#include "Rfc5424.h"

#include <cstdio>

#include "RecordMapping.h"
#include "TextFormat.h"

namespace quillmar::dispatcher {

namespace {

constexpr int kFacilityUser = 1;

void AppendHeaderField(std::string& out, std::string_view value, std::size_t maxLength) {
  out += ' ';
  if (value.empty()) {
    out += '-';
    return;
  }
  for (std::size_t i = 0; i < value.size() && i < maxLength; ++i) {
    const char c = value[i];
    // char may be signed, so bytes of 128 and up fail the range test and become '_', as spaces and
    // control characters do.
    out += c >= 33 && c <= 126 ? c : '_';
  }
}

void AppendTimeStamp(std::string& out, const TQuillmarMessage& msg) {
  const auto instant = InstantOf(msg.TimeStamp());
  const std::string wall = FormatIsoTimeStamp(msg.TimeStamp());
  if (!instant || wall.empty()) {
    out += '-';
    return;
  }
  const int offset = instant->OffsetSeconds;
  // For example, an offset of -16200 gives 270 minutes and the zone "-04:30". The % 100 keeps the
  // hours to two digits, so "+HH:MM" with its terminator fits the eight-byte buffer.
  const int minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[8];
  std::snprintf(zone, sizeof(zone), "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60 % 100,
                minutes % 60);
  out += wall;
  out += zone;
}

void AppendParam(std::string& out, const char* name, std::string_view value) {
  if (value.empty()) return;
  out += ' ';
  out += name;
  out += "=\"";
  out += EscapeSdValue(ValidUtf8(value));
  out += '"';
}

}  // namespace

std::string EscapeSdValue(std::string_view Value) {
  std::string out;
  out.reserve(Value.size());
  for (const char c : Value) {
    if (c == '"' || c == '\\' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

std::string FormatRfc5424(const TQuillmarMessage& Msg) {
  // The priority is facility 1 times 8 plus the severity: a warning (syslog 4) gives "<12>".
  std::string out = "<" + std::to_string(kFacilityUser * 8 + SeverityOf(Msg.MsgType()).Syslog) +
                    ">1 ";
  AppendTimeStamp(out, Msg);
  AppendHeaderField(out, Msg.ComputerName(), 255);
  AppendHeaderField(out, Msg.AppName(), 48);
  AppendHeaderField(out, std::to_string(Msg.ProcessID()), 128);
  AppendHeaderField(out, MessageTypeName(Msg.MsgType()), 32);
  out += " [";
  out += kSyslogSdId;
  // MsgType and MsgContent are numbers and never empty, so they always appear; the text fields are
  // left out when empty.
  AppendParam(out, "MsgType", std::to_string(Msg.MsgType()));
  AppendParam(out, "MsgContent", std::to_string(Msg.MsgContent()));
  AppendParam(out, "Category", Msg.Category());
  AppendParam(out, "Thread", Msg.ThreadName());
  AppendParam(out, "TypeName", Msg.TypeName());
  AppendParam(out, "DispatchID", Msg.DispatchID());
  out += "] \xEF\xBB\xBF";
  out += ValidUtf8(Msg.MsgText());
  if (!Msg.Details().empty()) {
    out += '\n';
    out += ValidUtf8(Msg.Details());
  }
  return out;
}

std::string FrameOctetCounted(std::string_view Record) {
  // "hello" becomes "5 hello". The count is in bytes, so each byte of a multi-byte UTF-8 character
  // counts.
  std::string out = std::to_string(Record.size());
  out += ' ';
  out += Record;
  return out;
}

}  // namespace quillmar::dispatcher
