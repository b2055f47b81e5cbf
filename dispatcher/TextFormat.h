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

namespace quillmar::dispatcher {

// "Info", "Warning", "Error", ... for a message type code; "Type<N>" for the
// accepted codes without a name of their own.
std::string MessageTypeName(std::int32_t MsgType);

// "hh:nn:ss.zzz" of the milliseconds since midnight; "--:--:--.---" when out
// of the day's range.
std::string FormatTimeOfDay(std::int32_t Milliseconds);

// The viewer's form: one line "time [category] type: text", then each line of
// the details indented by four blanks. Every line ends with "\n".
std::string FormatViewerText(const TQuillmarMessage& Msg);

// One JSON object holding every field of the record, ending with "\n".
std::string FormatJsonLine(const TQuillmarMessage& Msg);

// Text as a terminal may show it: control characters as \xNN escapes,
// invalid UTF-8 as U+FFFD.
std::string DisplayText(std::string_view Text);

// Appends Text as a quoted JSON string.
void AppendJsonString(std::string& Out, std::string_view Text);

}  // namespace quillmar::dispatcher
