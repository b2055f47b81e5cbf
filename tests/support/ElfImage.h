// A minimal ELF file in memory: a header, the given sections, their name
// table and the section table; for the version-record tests and the fuzz
// seeds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::test {

// Type 7 is the default, so sections given without a type are notes.
struct ElfSection {
  std::string Name;
  std::string Data;
  std::uint32_t Type = 7;  // SHT_NOTE
};

class ElfImage {
 public:
  ElfImage(bool Is64, bool BigEndian) : F64(Is64), FBig(BigEndian) {}

  // One note: owner, type and description, each padded to 4 bytes.
  std::string Note(std::string_view Owner, std::uint32_t Type, std::string_view Desc) const {
    // Header words are name size (including the terminating zero), description size and type. For
    // example, owner "GNU" gives name size 4, and 12 + 4 = 16 bytes needs no padding.
    std::string out;
    Put(out, Owner.size() + 1, 4);
    Put(out, Desc.size(), 4);
    Put(out, Type, 4);
    out.append(Owner).push_back('\0');
    out.resize((out.size() + 3) & ~std::size_t(3), '\0');
    out.append(Desc);
    out.resize((out.size() + 3) & ~std::size_t(3), '\0');
    return out;
  }

  std::string Build(const std::vector<ElfSection>& Sections) const {
    const std::size_t headerSize = F64 ? 64 : 52, entrySize = F64 ? 64 : 40;
    // Index 0 is the empty null section. The name table starts with a zero byte, so empty names
    // map to offset 0.
    std::vector<ElfSection> all = {{"", "", 0}};
    all.insert(all.end(), Sections.begin(), Sections.end());
    std::string names(1, '\0');
    std::vector<std::size_t> nameAt;
    for (const ElfSection& s : all) {
      nameAt.push_back(s.Name.empty() ? 0 : names.size());
      if (!s.Name.empty()) names.append(s.Name).push_back('\0');
    }
    nameAt.push_back(names.size());
    names.append(".shstrtab").push_back('\0');
    all.push_back({".shstrtab", names, 3});

    std::string file(headerSize, '\0');
    std::vector<std::size_t> offsets;
    // Each section's data starts on an 8-byte boundary after the zeroed header space.
    for (const ElfSection& s : all) {
      offsets.push_back(file.size());
      file += s.Data;
      file.resize((file.size() + 7) & ~std::size_t(7), '\0');
    }
    const std::size_t tableAt = file.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
      std::string entry;
      Put(entry, nameAt[i], 4);
      Put(entry, all[i].Type, 4);
      if (F64) {
        Put(entry, 0, 8);  // flags
        Put(entry, 0, 8);  // address
        Put(entry, offsets[i], 8);
        Put(entry, all[i].Data.size(), 8);
      } else {
        Put(entry, 0, 4);
        Put(entry, 0, 4);
        Put(entry, offsets[i], 4);
        Put(entry, all[i].Data.size(), 4);
      }
      // The fields after size stay zero. A 64-bit entry writes 40 of its 64 bytes, and a 32-bit
      // entry writes 24 of its 40.
      entry.resize(entrySize, '\0');
      file += entry;
    }
    std::string header = std::string("\x7F" "ELF", 4);
    header += static_cast<char>(F64 ? 2 : 1);
    header += static_cast<char>(FBig ? 2 : 1);
    header += '\1';
    header.resize(16, '\0');
    Put(header, 2, 2);  // executable
    Put(header, 62, 2);
    Put(header, 1, 4);
    header.resize(F64 ? 0x28 : 0x20, '\0');
    Put(header, tableAt, F64 ? 8 : 4);
    header.resize(F64 ? 0x3A : 0x2E, '\0');
    Put(header, entrySize, 2);
    Put(header, all.size(), 2);
    Put(header, all.size() - 1, 2);
    // Overwrites the zeroed header placeholder now that the table offset is known.
    file.replace(0, header.size(), header);
    return file;
  }

 private:
  // Writes Size bytes in the image's byte order. For example, 0x1234 with Size 2 gives 12 34
  // big-endian and 34 12 little-endian.
  void Put(std::string& Out, std::uint64_t Value, int Size) const {
    for (int i = 0; i < Size; ++i) {
      const int shift = 8 * (FBig ? Size - 1 - i : i);
      Out += static_cast<char>((Value >> shift) & 0xFF);
    }
  }

  bool F64;
  bool FBig;
};

}  // namespace quillmar::test
