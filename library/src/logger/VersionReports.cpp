// The version report of a file: its embedded version record, line by line.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarPlatform.h>

#include "ElfVersionRecord.h"
#include "platform/Platform.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// Follows the order of the record's Values: label i is written with Values[i].
constexpr std::string_view kLabels[] = {
    "Company Name=",      "File Description=", "File Version=",  "Internal Name=",
    "Legal Copyright=",   "Legal Trademarks=", "Original Filename=", "Product Name=",
    "Product Version=",   "Comments="};

std::optional<detail::TVersionRecord> ReadFileRecord(const std::string& FileName) {
  std::ifstream file(FileName, std::ios::binary);
  if (!file) return std::nullopt;
  return detail::ReadElfVersionRecord(
      [&file](std::uint64_t Offset, std::size_t Size, std::string& Out) {
        // Clears any failed state left by an earlier read, so this seek and read can go ahead.
        file.clear();
        file.seekg(static_cast<std::streamoff>(Offset));
        Out.resize(Size);
        // A full read succeeds, and so does a zero-size read on a stream that is not bad.
        return file.read(Out.data(), static_cast<std::streamsize>(Size)).good() ||
               (Size == 0 && !file.bad());
      });
}

}  // namespace

void TQuillmarLogger::SendVersionReport(std::int32_t MsgType, std::string_view FileName) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(FileName), error);
  // If the absolute path cannot be formed, the name is used as given. It is normalized either way.
  if (error) full = std::filesystem::path(FileName);
  full = full.lexically_normal();
  const std::string name = full.filename().string();
  std::string folder = full.parent_path().string();
  // The folder always ends in '/', so "/opt/app/tool" gives folder "/opt/app/" and name "tool".
  if (folder.empty() || folder.back() != '/') folder += '/';

  const auto record = ReadFileRecord(full.string());
  const std::string na = "Not Available";
  std::vector<std::string> lines;
  lines.push_back("FilePath=" + folder);
  lines.push_back("FileName=" + name);
  // Without a record every field reads "Not Available", while the path and name still go out.
  lines.push_back("LanguageID=" + (record ? record->LanguageID : na));
  lines.push_back("CodePage=" + (record ? record->CodePage : na));
  for (std::size_t i = 0; i < std::size(kLabels); ++i)
    lines.push_back(std::string(kLabels[i]) + (record ? record->Values[i] : na));
  SendLines(MsgType, qmmVersionInfo, "Version Information: " + name, lines, {});
}

void TQuillmarLogger::SendOwnVersionReport(std::int32_t MsgType) {
  SendVersionReport(MsgType, detail::ExecutablePath());
}

}  // namespace quillmar
