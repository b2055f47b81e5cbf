// QMDispatcher: how a message looks on the viewer and in a JSON-lines file.
//
// Text from peers is untrusted: invalid UTF-8 becomes U+FFFD in both forms,
// and the viewer shows control characters as escapes so that a message can
// neither break its line nor send escape sequences to the terminal.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "MessageFields.h"

namespace quillmar::dispatcher {

// "Info", "Warning", "Error", ... for a message type code; "Type<N>" for the
// accepted codes without a name of their own.
std::string MessageTypeName(std::int32_t MsgType);

// "hh:nn:ss.zzz" of the milliseconds since midnight; "--:--:--.---" when out
// of the day's range.
std::string FormatTimeOfDay(std::int32_t Milliseconds);

// The viewer's form: one line "time app[pid] (thread) [category] type: text",
// then each line of the details indented by four blanks. Parts without a
// value are left out. A scratch-pad write ("LineID@text") shows as the
// update it is: "[scratch] line LineID: text". With Color, the line carries
// SGR colour sequences (type and category colours); every line ends with
// "\n" and, coloured, with the colours reset before it.
std::string FormatViewerText(const TQuillmarMessage& Msg, bool Color = false);
// The same, appended to Out: a busy loop formats into one buffer it keeps.
void AppendViewerText(std::string& Out, const TQuillmarMessage& Msg, bool Color = false);

// "yyyy-mm-ddThh:nn:ss.zzz" (ISO 8601, no zone: the sender's wall clock) of a
// time stamp; "" when it is out of range.
std::string FormatIsoTimeStamp(const TTimeStamp& Stamp);

// One JSON object holding every field of the record, ending with "\n".
// Beside the raw TimeStamp, "LocalTime" holds it in ISO 8601 (null when the
// stamp is out of range).
std::string FormatJsonLine(const TQuillmarMessage& Msg);
// The same, of fields read from a packet, appended to Out.
void AppendJsonLine(std::string& Out, const TMessageFields& Msg);

// AppendJsonLine for one message after another: the stretches of the line
// that a sender repeats (type and DispatchID, time stamp, process and
// application) are kept from the line before and copied while their fields
// are the same.
class TJsonLineWriter {
 public:
  void Append(std::string& Out, const TMessageFields& Msg);

 private:
  bool FValid = false;
  TMessageFields FKey;  // its texts are not kept: the strings below are
  std::string FDispatchID, FThreadName, FAppName, FComputerName, FTypeName, FCategory;
  std::string FHead, FTime, FTail;
  std::string FDate, FDay;  // the time stretch's start, the local time's date

  void MakeTime(const TTimeStamp& Stamp, bool SameDate);
};

// Text as a terminal may show it: control characters as \xNN escapes,
// invalid UTF-8 as U+FFFD.
std::string DisplayText(std::string_view Text);

// Text with invalid UTF-8 as U+FFFD and nothing else changed.
std::string ValidUtf8(std::string_view Text);

// Appends Text as a quoted JSON string.
void AppendJsonString(std::string& Out, std::string_view Text);

}  // namespace quillmar::dispatcher
