// QMDispatcher: messages as syslog records (RFC 5424) framed for TCP by
// octet counting (RFC 6587: "<length> <record>").
//
//   <PRI>1 TIMESTAMP HOSTNAME APP-NAME PROCID MSGID [quillmar@32473 ...] MSG
//
// PRI is facility user (1) with SeverityOf(MsgType).Syslog; TIMESTAMP the
// sender's stamp with the zone offset InstantOf found, "-" when out of
// range; HOSTNAME ComputerName, APP-NAME AppName, PROCID the process ID,
// MSGID the type's name ("Warning"): printable ASCII only (others become
// "_"), cut to the lengths the RFC allows, "-" when empty. The structured
// data element "quillmar@32473" (32473 stands for a private enterprise
// number of our own) carries MsgType, MsgContent, Category, Thread,
// TypeName and DispatchID, empty ones left out, values escaped (", \ and ]
// get a backslash). MSG is a UTF-8 byte-order mark, MsgText, and the
// details on the lines after it when there are any; invalid UTF-8 becomes
// U+FFFD everywhere.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <string>
#include <string_view>

namespace quillmar::dispatcher {

inline constexpr std::string_view kSyslogSdId = "quillmar@32473";

std::string FormatRfc5424(const TQuillmarMessage& Msg);

// One octet-counted frame: the record's length in bytes, a space, the record.
std::string FrameOctetCounted(std::string_view Record);

// A structured-data parameter value with ", \ and ] escaped.
std::string EscapeSdValue(std::string_view Value);

}  // namespace quillmar::dispatcher
