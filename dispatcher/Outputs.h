// QMDispatcher: writing delivered messages out.
#pragma once

#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace quillmar::dispatcher {

// Writes all of Data to Fd, retrying after EINTR and waiting (at most a
// second per stall) when Fd is non-blocking and full. False on failure.
bool WriteAll(int Fd, std::string_view Data);

// Opens the regular file at Path for appending, creating it and any missing
// folders (like mkdir -p). On failure returns no descriptor, with the reason.
detail::TUniqueFd OpenForAppend(const std::string& Path, std::string& Error);

}  // namespace quillmar::dispatcher
