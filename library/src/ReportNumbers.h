// The number forms of the system reports, in the process's format settings.
#pragma once

#include <quillmar/rtl/FormatSettings.h>

#include <cstdint>
#include <string>

namespace quillmar::detail {

// Value with the thousands separator between groups of three digits ("#,#0").
void AppendGrouped(std::string& Out, std::uint64_t Value, const TFormatSettings& Settings);
// Value with at most two decimals, trailing zeros (and a bare separator)
// dropped, then " %" ("0.## %"); not scaled.
void AppendPercent(std::string& Out, double Value, const TFormatSettings& Settings);

}  // namespace quillmar::detail
