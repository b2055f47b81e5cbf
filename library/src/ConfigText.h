// Small text-file helpers shared by the configuration and folder lookups.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quillmar::detail {

// Files larger than this are not configuration files; they are ignored whole.
inline constexpr std::size_t kMaxConfigFileSize = 1024 * 1024;

// Reads the file at Path into Text. False when it cannot be opened; true with
// an empty Text when it is unreadable or larger than kMaxConfigFileSize.
bool ReadSmallTextFile(const std::string& Path, std::string& Text);

// Calls Visit for every line of Text, without its LF or CR LF ending.
void ForEachLine(std::string_view Text, const std::function<void(std::string_view)>& Visit);

// Text without spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view Text);

}  // namespace quillmar::detail
