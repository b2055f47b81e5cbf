// Bob Jenkins' lookup3 hash (public domain), little-endian variant.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillmar::detail {

// hashlittle over Length bytes at Key. Reads bytes one at a time, so the
// result is the same on every host whatever its alignment rules or byte order.
std::uint32_t HashLittle(const void* Key, std::size_t Length, std::uint32_t InitVal) noexcept;

}  // namespace quillmar::detail
