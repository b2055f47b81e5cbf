// Version reports: the record this test program embeds, records in ELF
// files built here (both classes, both byte orders, hostile layouts), and
// the "Not Available" report.
#include "support/ElfImage.h"
#include "support/ReportLines.h"
#include "support/SendFixture.h"

#include "ElfVersionRecord.h"
#include "platform/Platform.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/VersionInfo.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

// Embeds the record that OwnProgramCarriesItsRecord reads back. The empty trademark must come out
// as "Legal Trademarks=". The comment string, with '=', ';' and escaped quotes, must come through
// unchanged, so values get no quoting or escaping in the report.
QUILLMAR_VERSION_INFO(0x0407, 0x04B0, "Korvo", "Version tests", "5.0.1.12", "vtest",
                      "(c) 2026 Korvo", "", "VersionReports_test", "Quillmar", "5.0",
                      "a = b; \"quoted\"");

namespace quillmar {
namespace {

using ::testing::ElementsAre;
using test::ElfImage;
using test::ReportLines;

// Note type carried by the package notes below. The "wrong owner and type" case uses type 1
// instead, which shows that a package note is only read with this type.
constexpr std::uint32_t kPackageType = 0xCAFE1A7E;

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before any report reads it. Binary mode keeps the ELF bytes exactly as built.
void WriteFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

class VersionReports : public test::SendFixture {};

TEST_F(VersionReports, OwnProgramCarriesItsRecord) {
  Logger().SendVersionInfo(qmmNote);
  const TQuillmarMessage m = Sent();
  EXPECT_EQ(m.MsgType(), qmmNote);
  EXPECT_EQ(m.MsgContent(), qmmVersionInfo);
  // The message text carries only the file name, without its folder.
  EXPECT_EQ(m.MsgText(), "Version Information: VersionReports_test");
  EXPECT_EQ(m.TypeName(), "");
  EXPECT_THAT(ReportLines(m.Details()),
              ElementsAre("FilePath=" + GetAppExeDir(), "FileName=VersionReports_test",
                          "LanguageID=0407", "CodePage=04B0", "Company Name=Korvo",
                          "File Description=Version tests", "File Version=5.0.1.12",
                          "Internal Name=vtest", "Legal Copyright=(c) 2026 Korvo",
                          "Legal Trademarks=", "Original Filename=VersionReports_test",
                          "Product Name=Quillmar", "Product Version=5.0",
                          "Comments=a = b; \"quoted\""));
}

TEST_F(VersionReports, FilesWithoutRecordAreNotAvailable) {
  test::TempFolder folder;
  WriteFile(folder.Path() + "/notes.txt", "just text, not ELF");
  WriteFile(folder.Path() + "/plain.elf", ElfImage(true, false).Build({}));
  struct Case {
    const char* Name;
    std::string File;
    std::string Folder;
    std::string Base;
  };
  // For a relative name, FilePath is expected to be the current directory plus a slash, so the
  // working directory is read before the cases are built.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // "missing" expects the folder with "sub/.." resolved away, even though neither sub nor the file
  // exists. "a folder" splits the folder's own path at its last slash, so a directory is reported
  // like a file named after its last component.
  const Case kCases[] = {
      {"not ELF", folder.Path() + "/notes.txt", folder.Path() + "/", "notes.txt"},
      {"ELF without notes", folder.Path() + "/plain.elf", folder.Path() + "/", "plain.elf"},
      {"missing", folder.Path() + "/sub/../gone.so", folder.Path() + "/", "gone.so"},
      {"relative", "no-such-file", std::string(cwd) + "/", "no-such-file"},
      {"a folder", folder.Path(), folder.Path().substr(0, folder.Path().rfind('/') + 1),
       folder.Path().substr(folder.Path().rfind('/') + 1)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Clears what the previous case sent, so Sent() returns only this case's message.
    Forget();
    Logger().SendFileVersionInfo(c.File);
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgText(), "Version Information: " + c.Base);
    const auto lines = ReportLines(m.Details());
    // Fourteen lines: FilePath and FileName, then the twelve record fields. Each field must end in
    // "=Not Available", whatever the reason the record is absent.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "FilePath=" + c.Folder);
    EXPECT_EQ(lines[1], "FileName=" + c.Base);
    for (std::size_t i = 2; i < lines.size(); ++i)
      EXPECT_THAT(lines[i], ::testing::EndsWith("=Not Available")) << i;
  }
}

TEST_F(VersionReports, PackageNoteFromAFile) {
  test::TempFolder folder;
  const ElfImage elf(true, false);
  WriteFile(folder.Path() + "/tool",
            elf.Build({{".note.package",
                        elf.Note("FDO", kPackageType,
                                 R"({"type":"deb","name":"tool","version":"1.2-3"})")}}));
  Logger().SendFileVersionInfo(folder.Path() + "/tool");
  const auto lines = ReportLines(Sent().Details());
  ASSERT_EQ(lines.size(), 14u);
  // Only name and version come from the package note. The version fills both File Version and
  // Product Version, and the name fills Product Name. Every other field is empty rather than "Not
  // Available", because a record was found.
  EXPECT_THAT(std::vector(lines.begin() + 2, lines.end()),
              ElementsAre("LanguageID=", "CodePage=", "Company Name=", "File Description=",
                          "File Version=1.2-3", "Internal Name=", "Legal Copyright=",
                          "Legal Trademarks=", "Original Filename=", "Product Name=tool",
                          "Product Version=1.2-3", "Comments="));
}

// Builds a note owned by "Quillmar" whose payload is NUL-terminated Key=Value entries. The key is
// "CompanyName", without the space the report prints.
std::string OurNote(const ElfImage& Elf, std::string_view Company) {
  std::string desc = "LanguageID=0409";
  desc += '\0';
  desc += "CodePage=04E4";
  desc += '\0';
  desc += "CompanyName=" + std::string(Company);
  desc += '\0';
  return Elf.Note("Quillmar", detail::kVersionNoteType, desc);
}

TEST(ElfVersionRecord, LayoutsAndPrecedence) {
  struct Case {
    const char* Name;
    bool Is64, Big;
    std::function<std::vector<test::ElfSection>(const ElfImage&)> Sections;
    std::optional<std::string> Company;  // nullopt: no record
    std::string Product;
  };
  const std::string pkg = R"({"name" : "p\"q", "version":"9"})";
  // Values[0] is Company Name and Values[7] is Product Name, in the report's field order. OurNote
  // sets no product, so "" is expected for its cases.
  const Case kCases[] = {
      {"ours, 64-bit little", true, false,
       [](auto& e) { return std::vector<test::ElfSection>{{".note.quillmar.version", OurNote(e, "A")}}; },
       "A", ""},
      {"ours, 32-bit big", false, true,
       [](auto& e) { return std::vector<test::ElfSection>{{".note.quillmar.version", OurNote(e, "B")}}; },
       "B", ""},
      {"ours after a foreign note in the section", true, false,
       [](auto& e) {
         return std::vector<test::ElfSection>{
             {".note.quillmar.version", e.Note("GNU", 1, "xyz") + OurNote(e, "C")}};
       },
       "C", ""},
      {"package first, ours still wins", true, false,
       [&](auto& e) {
         // Our note is still chosen when the package note's section comes before it.
         return std::vector<test::ElfSection>{{".note.package", e.Note("FDO", kPackageType, pkg)},
                                              {".note.quillmar.version", OurNote(e, "D")}};
       },
       "D", ""},
      {"package only", false, false,
       [&](auto& e) {
         // The JSON has spaces around a colon and an escaped quote in the name, which must decode
         // to p"q.
         return std::vector<test::ElfSection>{{".note.package", e.Note("FDO", kPackageType, pkg)}};
       },
       "", "p\"q"},
      {"wrong owner and type", true, true,
       [](auto& e) {
         // The owner "Quillmaz" differs by one letter and the package note has type 1, so neither
         // note is accepted and no record results.
         return std::vector<test::ElfSection>{
             {".note.quillmar.version", e.Note("Quillmaz", detail::kVersionNoteType, "CompanyName=x")},
             {".note.package", e.Note("FDO", 1, R"({"name":"x"})")}};
       },
       std::nullopt, ""},
      {"other section name", true, false,
       [](auto& e) { return std::vector<test::ElfSection>{{".note.other", OurNote(e, "E")}}; },
       std::nullopt, ""},
      {"section without data in the file", true, false,
       [](auto& e) { return std::vector<test::ElfSection>{{".note.quillmar.version", OurNote(e, "F"), 8}}; },
       std::nullopt, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const ElfImage elf(c.Is64, c.Big);
    // The sections are built from the same image, so each note is written in that image's class
    // and byte order.
    const auto record = detail::ReadElfVersionRecord(elf.Build(c.Sections(elf)));
    ASSERT_EQ(record.has_value(), c.Company.has_value());
    if (!record) continue;
    EXPECT_EQ(record->Values[0], *c.Company);
    EXPECT_EQ(record->Values[7], c.Product);
    // Only records from our note carry LanguageID and CodePage, so the package case leaves them
    // unchecked.
    if (c.Product.empty()) {
      EXPECT_EQ(record->LanguageID, "0409");
      EXPECT_EQ(record->CodePage, "04E4");
    }
  }
}

// Every prefix of a good file, and the file with each byte of its headers
// and section table changed: never a crash, never a read outside the data
// (the asan build watches), and a cut file gives no record.
TEST(ElfVersionRecord, DamagedFilesAreReadSafely) {
  for (const bool is64 : {true, false}) {
    SCOPED_TRACE(is64 ? "64-bit" : "32-bit");
    // Pairs 64-bit with little-endian and 32-bit with big-endian, which covers both classes and
    // both byte orders in two passes.
    const ElfImage elf(is64, !is64);
    const std::string good = elf.Build({{".note.quillmar.version", OurNote(elf, "Z")}});
    ASSERT_TRUE(detail::ReadElfVersionRecord(good));
    // Every strict prefix, from the empty string up to one byte short, must give no record.
    for (std::size_t n = 0; n < good.size(); ++n)
      EXPECT_FALSE(detail::ReadElfVersionRecord(std::string_view(good).substr(0, n))) << n;
    for (std::size_t at = 0; at < good.size(); ++at)
      for (const unsigned char value : {0x00, 0x7F, 0xFF}) {
        std::string bad = good;
        bad[at] = static_cast<char>(value);
        (void)detail::ReadElfVersionRecord(bad);
      }
  }
}

}  // namespace
}  // namespace quillmar
