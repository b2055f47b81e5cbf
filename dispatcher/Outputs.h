// QMDispatcher: writing delivered messages out.
#pragma once

#include <string>
#include <string_view>

namespace quillmar::dispatcher {

// Writes all of Data to Fd, retrying after EINTR and waiting (at most a
// second per stall) when Fd is non-blocking and full. False on failure.
bool WriteAll(int Fd, std::string_view Data);

// Appends Data to the file at Path with one write, creating the file and any
// missing folders (like mkdir -p). On failure returns false with the reason.
bool AppendToFile(const std::string& Path, std::string_view Data, std::string& Error);

}  // namespace quillmar::dispatcher
