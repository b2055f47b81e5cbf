// VersionInfo: a program's version record, embedded in its own file.
//
// Once in a program (or shared library), at namespace scope in one source
// file:
//
//   QUILLMAR_VERSION_INFO(0x0409, 0x04E4,        // language id, code page
//                         "Korvo",               // CompanyName
//                         "Order entry",         // FileDescription
//                         "5.0.1.12",            // FileVersion
//                         "orders",              // InternalName
//                         "(c) 2026 Korvo",      // LegalCopyright
//                         "",                    // LegalTrademarks
//                         "orders",              // OriginalFilename
//                         "Orders",              // ProductName
//                         "5.0",                 // ProductVersion
//                         "");                   // Comments
//
// The record is an ELF note in the section .note.quillmar.version: owner
// "Quillmar", type 0x514D5631, and as its description the texts
// "LanguageID=0409", "CodePage=04E4", "CompanyName=Korvo" ... each ended by
// a NUL byte, in that order. SendFileVersionInfo reads it from any ELF file
// (and SendVersionInfo from the running program); the first such note
// counts. The values are string literals; they are not checked further.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillmar::detail {

inline constexpr std::uint32_t kVersionNoteType = 0x514D5631;  // "QMV1"
inline constexpr std::string_view kVersionNoteOwner = "Quillmar";
inline constexpr std::string_view kVersionNoteSection = ".note.quillmar.version";
// The keys of the record in their order, after LanguageID and CodePage.
inline constexpr std::array<std::string_view, 10> kVersionKeys = {
    "CompanyName",      "FileDescription", "FileVersion",  "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};

constexpr std::size_t PadTo4(std::size_t Size) { return (Size + 3) & ~std::size_t(3); }

template <std::size_t... N>
constexpr std::size_t VersionDescSize() {
  constexpr std::array<std::size_t, sizeof...(N)> values = {N...};
  std::size_t size = std::string_view("LanguageID=0000").size() + 1 +
                     std::string_view("CodePage=0000").size() + 1;
  // Key, "=", the value and its NUL: a literal's N counts the NUL.
  for (std::size_t i = 0; i < values.size(); ++i) size += kVersionKeys[i].size() + 1 + values[i];
  return size;
}

template <std::size_t DescSize>
struct alignas(4) TVersionNote {
  std::uint32_t NameSize;
  std::uint32_t DescriptionSize;
  std::uint32_t Type;
  char Name[PadTo4(kVersionNoteOwner.size() + 1)];
  char Description[PadTo4(DescSize)];
};

template <std::size_t... N>
consteval auto MakeVersionNote(std::uint16_t Language, std::uint16_t CodePage,
                               const char (&... Values)[N]) {
  static_assert(sizeof...(N) == kVersionKeys.size(), "a version record has ten texts");
  constexpr std::size_t descSize = VersionDescSize<N...>();
  TVersionNote<descSize> note{};
  note.NameSize = kVersionNoteOwner.size() + 1;
  note.DescriptionSize = descSize;
  note.Type = kVersionNoteType;
  for (std::size_t i = 0; i < kVersionNoteOwner.size(); ++i) note.Name[i] = kVersionNoteOwner[i];
  std::size_t at = 0;
  auto put = [&](std::string_view Text) {
    for (const char c : Text) note.Description[at++] = c;
  };
  auto hex4 = [&](std::uint16_t Value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) note.Description[at++] = digits[(Value >> shift) & 0xF];
  };
  put("LanguageID=");
  hex4(Language);
  ++at;
  put("CodePage=");
  hex4(CodePage);
  ++at;
  std::size_t key = 0;
  auto putValue = [&](const char* Value, std::size_t Size) {
    put(kVersionKeys[key++]);
    put("=");
    put(std::string_view(Value, Size - 1));
    ++at;
  };
  (putValue(Values, N), ...);
  return note;
}

}  // namespace quillmar::detail

// Embeds the program's version record (see above). Once per program.
#define QUILLMAR_VERSION_INFO(...)                                               \
  [[gnu::used, gnu::section(".note.quillmar.version")]] constinit const auto    \
      quillmar_version_info_note_ = ::quillmar::detail::MakeVersionNote(__VA_ARGS__)
