// QMDispatcher: the names a log file takes on disk.
//
// A File destination names one file; what lands on disk is that name with
// the date of writing when the destination logs by date, ".gz" when it is
// compressed, and a part number when it is rotated by size:
//
//   /logs/app.qlog.jsonl                plain
//   /logs/app-20261215.qlog.jsonl       LogByDate, format yyyymmdd
//   /logs/app.qlog.jsonl.gz             Compressed
//   /logs/app.qlog.jsonl.1              the newest full part (".1.gz" compressed)
//
// The date goes before the first dot of the file name so that the extension
// still tells what the file holds.
#pragma once

#include <quillmar/rtl/DateTime.h>

#include <string>
#include <string_view>

namespace quillmar::dispatcher {

// The folder "$(Logs)" stands for: $XDG_STATE_HOME/quillmar/logs when that
// variable holds an absolute path, else ~/.local/state/quillmar/logs; "" when
// neither can be told.
std::string LogsFolder();

// Path with a leading "$(Logs)" (any letter case) replaced by LogsFolder();
// backslashes after the macro become slashes, since such paths are often
// written on Windows machines. Other paths come back unchanged.
std::string ExpandLogsMacro(std::string_view Path);

// Path with "-" and the date in Format (the runtime's date-time format
// language) put before the first dot of its file name.
std::string DatedLogFileName(std::string_view Path, std::string_view Format, TDateTime When);

// Path with ".gz" appended unless it ends in it already.
std::string CompressedLogFileName(std::string_view Path);

// The name of rotated part Number (1 is the newest) of the file at Path.
std::string LogFilePartName(std::string_view Path, int Number);

}  // namespace quillmar::dispatcher
