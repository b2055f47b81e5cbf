// The manager's thread names, kept out of its public header.
#pragma once

#include <quillmar/QuillmarManager.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace quillmar {

struct TQuillmarManager::TThreadMap : std::unordered_map<std::int64_t, std::string> {};

}  // namespace quillmar
