// QMDispatcher: compressed log files as a series of gzip members.
//
// Each flush of a compressed log file appends one complete gzip member, so
// the file read so far is always a valid gzip stream: zcat and gzread take
// it while it still grows, and a crash loses no more than the unflushed
// buffer.
#pragma once

#include <string>
#include <string_view>

namespace quillmar::dispatcher {

// Data deflated into one gzip member, appended to Out. False when zlib fails.
bool AppendGzipMember(std::string_view Data, std::string& Out);

}  // namespace quillmar::dispatcher
