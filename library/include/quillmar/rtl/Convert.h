// Quillmar runtime layer: the standard text-to-integer conversion.
//
// Accepts optional blanks-free text: an optional sign, then decimal digits,
// or a hexadecimal number introduced by "$", "0x" or "0X". Anything else,
// or a value outside the target type, fails.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillmar {

bool TryStrToInt(std::string_view S, std::int32_t& Value) noexcept;
bool TryStrToInt64(std::string_view S, std::int64_t& Value) noexcept;
bool TryStrToUInt(std::string_view S, std::uint32_t& Value) noexcept;

// As above, raising EConvertError "'<S>' is not a valid integer value".
std::int32_t StrToInt(std::string_view S);
std::int64_t StrToInt64(std::string_view S);
std::uint32_t StrToUInt(std::string_view S);

// The value, or Default when S does not convert.
std::int32_t StrToIntDef(std::string_view S, std::int32_t Default) noexcept;

}  // namespace quillmar
