/*
 * Finds the version record of an ELF image. It reads the header, the section table and the
 * section-name table, then scans the notes of sections with the version-note or package-note
 * names. Every read goes through a reader callback, either a file reader or a bounds-checked view
 * of an in-memory image, and sizes are capped before reading. A note of our own type is used as
 * soon as it is found. A package note serves only when no own note appears.
 */
#include "ElfVersionRecord.h"

#include <quillmar/VersionInfo.h>

#include <vector>

namespace quillmar::detail {
namespace {

// No real section table, name table or note section comes near these.
constexpr std::size_t kMaxTable = 1u << 20;
// Note sections are read whole, so one larger than this is skipped.
constexpr std::size_t kMaxNoteSection = 1u << 20;
// Type 8 is SHT_NOBITS in the ELF standard. Such a section occupies no bytes in the file, so it
// holds no note data to read.
constexpr std::uint32_t kSectionNoBits = 8;
constexpr std::uint32_t kPackageNoteType = 0xCAFE1A7E;
constexpr std::string_view kPackageNoteSection = ".note.package";

class TElf {
 public:
  // Byte 4 of the identification is the class (2 for 64-bit) and byte 5 the data encoding (2 for
  // big-endian). The caller has already rejected any other values.
  TElf(std::string_view Ident) : F64(Ident[4] == 2), FBigEndian(Ident[5] == 2) {}
  bool Is64() const { return F64; }

  // An unsigned field of Size bytes at Offset of Data; 0 beyond its end.
  std::uint64_t Field(std::string_view Data, std::size_t Offset, std::size_t Size) const {
    // The check subtracts instead of adding, so a huge Offset cannot wrap. A field that does not
    // fit reads as 0.
    if (Offset > Data.size() || Data.size() - Offset < Size) return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < Size; ++i) {
      const auto byte = static_cast<unsigned char>(Data[Offset + (FBigEndian ? i : Size - 1 - i)]);
      value = (value << 8) | byte;
    }
    return value;
  }
  // A field that is 4 bytes in ELF32 and 8 in ELF64.
  std::uint64_t Word(std::string_view Data, std::size_t Offset32, std::size_t Offset64) const {
    return F64 ? Field(Data, Offset64, 8) : Field(Data, Offset32, 4);
  }

 private:
  bool F64;
  bool FBigEndian;
};

struct TSection {
  std::uint32_t NameOffset = 0;
  std::uint32_t Type = 0;
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;
};

std::string_view NameAt(std::string_view Names, std::uint32_t Offset) {
  // An offset past the table gives the empty name. A name with no terminating NUL runs to the end
  // of the table.
  if (Offset >= Names.size()) return {};
  const std::string_view rest = Names.substr(Offset);
  return rest.substr(0, rest.find('\0'));
}

bool ReadSized(const TFileReader& Read, std::uint64_t Offset, std::uint64_t Size,
               std::size_t Limit, std::string& Out) {
  return Size <= Limit && Read(Offset, static_cast<std::size_t>(Size), Out);
}

// Calls Note(owner, type, description) for each well-formed note of Data.
template <class F>
void ForEachNote(const TElf& Elf, std::string_view Data, F Note) {
  std::size_t at = 0;
  // Each note is a 12-byte header (name size, description size, type), then the name and the
  // description, each padded to 4 bytes. A 4-byte name puts the description at at + 16, and a
  // 5-byte name puts it at at + 20. Scanning stops at the first note that does not fit, or when
  // Note returns true.
  while (Data.size() - at >= 12) {
    const std::uint64_t nameSize = Elf.Field(Data, at, 4);
    const std::uint64_t descSize = Elf.Field(Data, at + 4, 4);
    const auto type = static_cast<std::uint32_t>(Elf.Field(Data, at + 8, 4));
    const std::uint64_t name = at + 12;
    const std::uint64_t desc = name + ((nameSize + 3) & ~std::uint64_t(3));
    if (desc > Data.size() || descSize > Data.size() - desc) return;
    std::string_view owner = Data.substr(name, nameSize);
    if (!owner.empty() && owner.back() == '\0') owner.remove_suffix(1);
    if (Note(owner, type, Data.substr(desc, descSize))) return;
    at = desc + ((descSize + 3) & ~std::uint64_t(3));
    if (at > Data.size()) return;
  }
}

std::vector<TSection> ReadSections(const TElf& Elf, const TFileReader& Read,
                                   std::string_view Header) {
  // These header offsets are the ELF section-table offset, entry size and entry count. An entry
  // smaller than the standard 40 or 64 bytes, or a table larger than kMaxTable, gives no sections.
  const std::uint64_t offset = Elf.Word(Header, 0x20, 0x28);
  const std::uint64_t entrySize = Elf.Field(Header, Elf.Is64() ? 0x3A : 0x2E, 2);
  const std::uint64_t count = Elf.Field(Header, Elf.Is64() ? 0x3C : 0x30, 2);
  const std::size_t minEntry = Elf.Is64() ? 64 : 40;
  std::string table;
  if (offset == 0 || entrySize < minEntry ||
      !ReadSized(Read, offset, entrySize * count, kMaxTable, table))
    return {};
  std::vector<TSection> sections;
  for (std::uint64_t i = 0; i < count; ++i) {
    // In each entry the name offset is at 0 and the type at 4. The file offset and size are at 16
    // and 20 in ELF32, or at 24 and 32 in ELF64.
    const std::string_view entry = std::string_view(table).substr(i * entrySize, entrySize);
    sections.push_back({static_cast<std::uint32_t>(Elf.Field(entry, 0, 4)),
                        static_cast<std::uint32_t>(Elf.Field(entry, 4, 4)),
                        Elf.Word(entry, 16, 24), Elf.Word(entry, 20, 32)});
  }
  return sections;
}

std::string JsonString(std::string_view Json, std::string_view Key) {
  const std::string quoted = "\"" + std::string(Key) + "\"";
  // Takes the first match of the quoted key anywhere in the text and requires a colon and a string
  // after it; otherwise the result is empty. An unterminated string runs to the end, and \n yields
  // a bare n.
  std::size_t at = Json.find(quoted);
  if (at == std::string_view::npos) return {};
  at = Json.find_first_not_of(" \t\r\n", at + quoted.size());
  if (at == std::string_view::npos || Json[at] != ':') return {};
  at = Json.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string_view::npos || Json[at] != '"') return {};
  std::string value;
  for (++at; at < Json.size() && Json[at] != '"'; ++at) {
    if (Json[at] == '\\' && at + 1 < Json.size()) ++at;  // \" and \\ as themselves
    value += Json[at];
  }
  return value;
}

}  // namespace

TVersionRecord VersionRecordFromNote(std::string_view Description) {
  TVersionRecord record;
  while (!Description.empty()) {
    // Items are NUL-separated key=value pairs. Items without '=' are skipped, unknown keys are
    // ignored, and a repeated key keeps its last value. The min lets a final item with no trailing
    // NUL end the loop.
    const std::string_view item = Description.substr(0, Description.find('\0'));
    Description.remove_prefix(std::min(Description.size(), item.size() + 1));
    const auto eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
    if (key == "LanguageID") record.LanguageID = value;
    if (key == "CodePage") record.CodePage = value;
    for (std::size_t i = 0; i < kVersionKeys.size(); ++i)
      if (key == kVersionKeys[i]) record.Values[i] = value;
  }
  return record;
}

std::optional<TVersionRecord> VersionRecordFromPackage(std::string_view Json) {
  TVersionRecord record;
  const std::string name = JsonString(Json, "name");
  const std::string version = JsonString(Json, "version");
  if (name.empty() && version.empty()) return std::nullopt;
  record.Values[2] = version;  // FileVersion
  record.Values[7] = name;     // ProductName
  record.Values[8] = version;  // ProductVersion
  return record;
}

std::optional<TVersionRecord> ReadElfVersionRecord(const TFileReader& Read) {
  std::string header;
  // A 64-byte read covers an ELF64 header. A shorter image may still hold a 52-byte ELF32 header.
  if (!Read(0, 64, header) && !Read(0, 52, header)) return std::nullopt;
  if (header.compare(0, 4, "\x7F" "ELF") != 0 || (header[4] != 1 && header[4] != 2) ||
      (header[5] != 1 && header[5] != 2))
    return std::nullopt;
  const TElf elf(header);
  const std::vector<TSection> sections = ReadSections(elf, Read, header);
  const std::uint64_t namesIndex = elf.Field(header, elf.Is64() ? 0x3E : 0x32, 2);
  std::string names;
  if (namesIndex >= sections.size() ||
      !ReadSized(Read, sections[namesIndex].Offset, sections[namesIndex].Size, kMaxTable, names))
    return std::nullopt;
  std::optional<TVersionRecord> ours, package;
  for (const TSection& s : sections) {
    const std::string_view name = NameAt(names, s.NameOffset);
    if (s.Type == kSectionNoBits || (name != kVersionNoteSection && name != kPackageNoteSection))
      continue;
    std::string data;
    if (!ReadSized(Read, s.Offset, s.Size, kMaxNoteSection, data)) continue;
    ForEachNote(elf, data, [&](std::string_view Owner, std::uint32_t Type, std::string_view Desc) {
      // Only the first note of each kind is taken. A package note is remembered while scanning
      // goes on, and the first own note ends the whole search.
      if (!ours && Owner == kVersionNoteOwner && Type == kVersionNoteType)
        ours = VersionRecordFromNote(Desc);
      else if (!package && Owner == "FDO" && Type == kPackageNoteType)
        package = VersionRecordFromPackage(Desc);
      return ours.has_value();
    });
    if (ours) return ours;
  }
  return package;
}

std::optional<TVersionRecord> ReadElfVersionRecord(std::string_view Image) {
  return ReadElfVersionRecord([Image](std::uint64_t Offset, std::size_t Size, std::string& Out) {
    if (Offset > Image.size() || Image.size() - Offset < Size) return false;
    Out.assign(Image.substr(static_cast<std::size_t>(Offset), Size));
    return true;
  });
}

}  // namespace quillmar::detail
