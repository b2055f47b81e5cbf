// The version record of an ELF file: our own note, else the freedesktop
// package note. The file is outside input: every offset and size is checked
// against the file and against fixed limits before it is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar::detail {

struct TVersionRecord {
  std::string LanguageID;
  std::string CodePage;
  std::array<std::string, 10> Values;  // in the order of kVersionKeys
};

// Reads Size bytes at Offset into Out; false when the file holds fewer.
using TFileReader = std::function<bool(std::uint64_t Offset, std::size_t Size, std::string& Out)>;

std::optional<TVersionRecord> ReadElfVersionRecord(const TFileReader& Read);
std::optional<TVersionRecord> ReadElfVersionRecord(std::string_view Image);

// The record in the description of one note of ours / of a package note
// (JSON with "name" and "version").
TVersionRecord VersionRecordFromNote(std::string_view Description);
std::optional<TVersionRecord> VersionRecordFromPackage(std::string_view Json);

}  // namespace quillmar::detail
