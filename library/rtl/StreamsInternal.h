// What the streams share and no caller needs.
#pragma once

#include <quillmar/rtl/Streams.h>

#include <cstdint>

namespace quillmar::detail {

// Offset from Origin as an absolute position; EStreamError before 0.
std::int64_t SeekTarget(std::int64_t Offset, TSeekOrigin Origin, std::int64_t Position,
                        std::int64_t Size);

}  // namespace quillmar::detail
