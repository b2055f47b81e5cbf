// System information, memory status and error texts: the lines of each
// report, from fixed figures and once from this machine.
#include "support/ReportLines.h"
#include "support/SendFixture.h"

#include <quillmar/DisplayInfo.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

namespace quillmar {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using test::ReportLines;

// Values the fixed readers hand out; an empty optional reports the query as failed.
std::optional<detail::TOsVersion> gOs;
std::optional<detail::TMemoryFigures> gMemory;
// Read through the display source that each test installs, not through the fact readers.
std::optional<TDisplayInfo> gDisplay;

// Starts from the platform readers and replaces only the OS version and memory readers, so
// computer and user names still come from this machine.
detail::TSystemFactReaders FixedReaders() {
  detail::TSystemFactReaders readers = detail::PosixSystemFactReaders();
  readers.OsVersion = [] { return gOs; };
  readers.MemoryFigures = [] { return gMemory; };
  return readers;
}

class SystemReports : public test::SendFixture {
 protected:
  // Clears the display source so a lambda reading gDisplay does not stay installed for later
  // tests.
  ~SystemReports() override { SetDisplayInfoSource(nullptr); }
  // Runs one call and returns the detail lines of the message it sent. Forget runs first so that
  // Sent reads this call's message.
  std::vector<std::string> Lines(const TCall& Call) {
    Forget();
    Call(Logger());
    return ReportLines(Sent().Details());
  }
  // Holds FixedReaders for the tests of this fixture, so their reports read gOs and gMemory.
  test::ScopedFactReaders FReaders{FixedReaders()};
};

TEST_F(SystemReports, SystemInfoLinesInOrder) {
  // OtherInfo is passed through as given; the "; Linux ..." suffix seen in OsVersionFrom is built
  // there, not here.
  gOs = detail::TOsVersion{"Debian GNU/Linux", "6", "1", "0", "Debian GNU/Linux 12 (bookworm)"};
  gDisplay = TDisplayInfo{2, {1920, 1080}, {-1280, 0, 1920, 1080}, 96, 32};
  SetDisplayInfoSource([] { return gDisplay; });
  Forget();
  Logger().SendSystemInfo(qmmNote);
  const TQuillmarMessage m = Sent();
  EXPECT_EQ(m.MsgType(), qmmNote);
  EXPECT_EQ(m.MsgContent(), qmmSystemInfo);
  EXPECT_EQ(m.MsgText(), "System Information");
  EXPECT_EQ(m.TypeName(), "");
  // Fifteen lines in three groups, separated by "=" lines. Virtual Screen shows its third and
  // fourth figures less the first and second: 1920 - (-1280) = 3200 and 1080 - 0 = 1080.
  EXPECT_THAT(ReportLines(m.Details()),
              ElementsAre("Platform=Debian GNU/Linux", "Major Version=6", "Minor Version=1",
                          "Build Number=0", "Other Info=Debian GNU/Linux 12 (bookworm)", "=",
                          "Computer Name=" + GetComputerNameText(),
                          "User Name=" + GetUserNameText(), "=", "Monitors=2",
                          "Primary Screen=1920 x 1080", "Virtual Screen=(-1280, 0, 3200, 1080)",
                          "Pixels Per Inch=96", "Small Fonts=True",
                          "Color Depth=True Color (32-bit)"));
}

TEST_F(SystemReports, DisplayLinesFollowTheSource) {
  struct Case {
    const char* Name;
    bool HasSource;
    std::optional<TDisplayInfo> Display;
    std::vector<std::string> Tail;  // lines 10 to 15
  };
  // Colour depth 8 gives "256 Colors", 16 gives "High Color", 24 and 32 give "True Color", and 30
  // gives "Unknown". Small Fonts is True at 96 pixels per inch and False at 120 and 144.
  const Case kCases[] = {
      {"no source", false, std::nullopt,
       {"Monitors=", "Primary Screen=", "Virtual Screen=", "Pixels Per Inch=", "Small Fonts=",
        "Color Depth="}},
      {"source without display", true, std::nullopt,
       {"Monitors=", "Primary Screen=", "Virtual Screen=", "Pixels Per Inch=", "Small Fonts=",
        "Color Depth="}},
      {"120 dpi, 8 bits", true, TDisplayInfo{1, {800, 600}, {0, 0, 800, 600}, 120, 8},
       {"Monitors=1", "Primary Screen=800 x 600", "Virtual Screen=(0, 0, 800, 600)",
        "Pixels Per Inch=120", "Small Fonts=False", "Color Depth=256 Colors"}},
      {"16 bits", true, TDisplayInfo{1, {1, 1}, {0, 0, 1, 1}, 96, 16},
       {"Monitors=1", "Primary Screen=1 x 1", "Virtual Screen=(0, 0, 1, 1)", "Pixels Per Inch=96",
        "Small Fonts=True", "Color Depth=High Color (16-bit)"}},
      {"24 bits", true, TDisplayInfo{3, {2, 3}, {-5, -6, 10, 20}, 144, 24},
       {"Monitors=3", "Primary Screen=2 x 3", "Virtual Screen=(-5, -6, 15, 26)",
        "Pixels Per Inch=144", "Small Fonts=False", "Color Depth=True Color (24-bit)"}},
      {"30 bits", true, TDisplayInfo{1, {1, 1}, {0, 0, 1, 1}, 96, 30},
       {"Monitors=1", "Primary Screen=1 x 1", "Virtual Screen=(0, 0, 1, 1)", "Pixels Per Inch=96",
        "Small Fonts=True", "Color Depth=Unknown"}},
  };
  // Every case shares the failed OS query, so the first five lines are always names with empty
  // values.
  gOs = std::nullopt;  // a failed query: empty values, lines still there
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    gDisplay = c.Display;
    // With no source, and with a source that reports nothing, the display lines keep their names
    // but have empty values.
    SetDisplayInfoSource(c.HasSource ? [] { return gDisplay; } : TDisplayInfoSource(nullptr));
    const auto lines = Lines([](auto& l) { l.SendSystemInfo(); });
    // The count stays 15 in every case, so no line ever drops out.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 5),
                ElementsAre("Platform=", "Major Version=", "Minor Version=", "Build Number=",
                            "Other Info="));
    // Indices 9 to 14 are the six display lines.
    EXPECT_THAT(std::vector(lines.begin() + 9, lines.end()), ElementsAreArray(c.Tail));
  }
}

TEST_F(SystemReports, OsVersionTexts) {
  struct Case {
    const char* Name;
    const char* OsRelease;
    const char* SysName;
    const char* Release;
    detail::TOsVersion Want;
  };
  // Platform comes from NAME, or from the kernel name when there is no os-release. The three
  // numbers are the leading dot-separated digits of the release: "6.1.0-18-amd64" gives 6, 1 and
  // 0, while "custom" gives none. OtherInfo joins PRETTY_NAME, when present, to the kernel name
  // and release with "; ". Leading blanks, backslash escapes, trailing blanks and single quotes
  // are handled as the second row shows.
  const Case kCases[] = {
      {"debian", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                 "VERSION_ID=\"12\"\n", "Linux", "6.1.0-18-amd64",
       {"Debian GNU/Linux", "6", "1", "0", "Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64"}},
      {"unquoted, escapes, blanks", "  NAME=Arch\\ Linux \nPRETTY_NAME='Arch'\n", "Linux",
       "6.7.2-arch1-1", {"Arch Linux", "6", "7", "2", "Arch; Linux 6.7.2-arch1-1"}},
      {"no os-release", "", "Linux", "5.15", {"Linux", "5", "15", "", "Linux 5.15"}},
      {"release without numbers", "NAME=X\n", "Linux", "custom",
       {"X", "", "", "", "Linux custom"}},
      {"later key wins", "NAME=A\nNAME=B\n", "Linux", "4.19.0", {"B", "4", "19", "0", "Linux 4.19.0"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const detail::TOsVersion got = detail::OsVersionFrom(c.OsRelease, c.SysName, c.Release);
    EXPECT_EQ(got.Platform, c.Want.Platform);
    EXPECT_EQ(got.MajorVersion, c.Want.MajorVersion);
    EXPECT_EQ(got.MinorVersion, c.Want.MinorVersion);
    EXPECT_EQ(got.BuildNumber, c.Want.BuildNumber);
    EXPECT_EQ(got.OtherInfo, c.Want.OtherInfo);
  }
  const std::string longName = "PRETTY_NAME=" + std::string(200, 'x') + "\n";
  // 200 characters of PRETTY_NAME plus the kernel text are cut to 128 characters.
  EXPECT_EQ(detail::OsVersionFrom(longName, "Linux", "6.1").OtherInfo.size(), 128u);
}

TEST_F(SystemReports, MemoryStatusInKilobytesGrouped) {
  // Byte figures in field order: load, total and available physical, total and available page
  // file, total and available virtual, then the last figure.
  gMemory = detail::TMemoryFigures{37,          16777216000ull, 1023,          0,
                                   4294967296ull * 1024, 1024ull * 999, 140737488351232ull, 0};
  // Byte figures are divided by 1024 with truncation and then grouped. So 16777216000 / 1024 =
  // 16,384,000, 1023 bytes show as 0, and 1024 * 999 shows as 999. The load prints as given, with
  // a percent sign.
  EXPECT_THAT(Lines([](auto& l) { l.SendMemoryStatus(qmmWarning); }),
              ElementsAre("Memory Load=37%", "Total Physical Memory=16,384,000",
                          "Avail Physical Memory=0", "Total Page File=0",
                          "Avail Page File=4,294,967,296", "Total Virtual Memory=999",
                          "Avail Virtual Memory=137,438,953,468", "Avail Ext Virtual Memory=0"));
  EXPECT_EQ(Sent().MsgContent(), qmmMemoryStatus);
  EXPECT_EQ(Sent().MsgText(), "Memory Status");
  EXPECT_EQ(Sent().MsgType(), qmmWarning);

  TFormatSettings german = TFormatSettings::UnitedStates();
  german.ThousandSeparator = ".";
  // Grouping follows the global ThousandSeparator.
  SetFormatSettings(german);
  EXPECT_EQ(Lines([](auto& l) { l.SendMemoryStatus(); })[1], "Total Physical Memory=16.384.000");

  // With no figures, every line keeps its name and has an empty value.
  gMemory = std::nullopt;
  const auto lines = Lines([](auto& l) { l.SendMemoryStatus(); });
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Memory Load=");
  EXPECT_EQ(lines[7], "Avail Ext Virtual Memory=");
}

TEST_F(SystemReports, MemoryFiguresFromProcText) {
  const char* memInfo =
      "MemTotal:       16000000 kB\nMemFree:          100000 kB\n"
      "MemAvailable:    4000000 kB\nSwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n";
  // The second argument becomes the virtual total, and the third is subtracted from it to give the
  // available virtual figure.
  const detail::TMemoryFigures m = detail::MemoryFiguresFrom(memInfo, 1ull << 40, 1ull << 30);
  // The load is the used share of physical memory: (16,000,000 - 4,000,000) of 16,000,000 kB is
  // 75%.
  EXPECT_EQ(m.MemoryLoad, 75u);
  EXPECT_EQ(m.TotalPhys, 16000000ull * 1024);
  EXPECT_EQ(m.AvailPhys, 4000000ull * 1024);
  // Page-file figures add swap to physical memory: 16,000,000 + 2,000,000 kB in total and
  // 4,000,000 + 1,500,000 kB available.
  EXPECT_EQ(m.TotalPageFile, 18000000ull * 1024);
  EXPECT_EQ(m.AvailPageFile, 5500000ull * 1024);
  EXPECT_EQ(m.TotalVirtual, 1ull << 40);
  EXPECT_EQ(m.AvailVirtual, (1ull << 40) - (1ull << 30));
  // An old kernel without MemAvailable; a process over its limit.
  const detail::TMemoryFigures old =
      detail::MemoryFiguresFrom("MemTotal: 1000 kB\nMemFree: 10 kB\n", 100, 200);
  // Without MemAvailable, MemFree is used: 10 kB is 10240 bytes, and (1000 - 10) of 1000 gives
  // 99%.
  EXPECT_EQ(old.AvailPhys, 10240u);
  EXPECT_EQ(old.MemoryLoad, 99u);
  // 200 exceeds 100, and the available figure stops at 0 instead of wrapping around.
  EXPECT_EQ(old.AvailVirtual, 0u);
  // A number too large for 64 bits gives no value at all.
  EXPECT_EQ(detail::MemInfoBytes("MemTotal: 99999999999999999999 kB\n", "MemTotal"), std::nullopt);
  // Empty text gives a load of 0.
  EXPECT_EQ(detail::MemoryFiguresFrom("", 0, 0).MemoryLoad, 0u);
}

TEST_F(SystemReports, WinErrorTexts) {
  // The text is the caller's prefix, ": ", and the system's description of the errno value. Codes
  // the system does not know get "Unknown error" followed by the number.
  ExpectMessage([](auto& l) { l.SendWinError("Open", ENOENT); }, qmmError, qmmText,
                "Open: No such file or directory");
  ExpectMessage([](auto& l) { l.SendWinError("Odd", 99999); }, qmmError, qmmText,
                "Odd: Unknown error 99999");
  // 0xFFFFFFFF prints as unsigned, not as -1.
  ExpectMessage([](auto& l) { l.SendWinError("Huge", 0xFFFFFFFFu); }, qmmError, qmmText,
                "Huge: Unknown error 4294967295");
}

TEST_F(SystemReports, DisabledSendsNothing) {
  // Each report, with and without a message type, must send nothing while the logger is disabled.
  ExpectNothingSentWhileDisabled({
      [](auto& l) { l.SendSystemInfo(); }, [](auto& l) { l.SendSystemInfo(qmmError); },
      [](auto& l) { l.SendMemoryStatus(); }, [](auto& l) { l.SendMemoryStatus(qmmError); },
      [](auto& l) { l.SendMemoryManagerStatus(); }, [](auto& l) { l.SendHeapStatus(qmmError); },
      [](auto& l) { l.SendVersionInfo(); }, [](auto& l) { l.SendFileVersionInfo(qmmError, "x"); },
      [](auto& l) { l.SendWinError("x", 2); },
  });
}

// This machine, through the system's own readers.
class SystemReportsHere : public test::SendFixture {};

// Only the shape of the lines is checked, since the figures belong to whatever machine runs the
// test.
TEST_F(SystemReportsHere, SystemInfo) {
  Logger().SendSystemInfo();
  const auto lines = ReportLines(Sent().Details());
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_THAT(lines[0], ::testing::MatchesRegex("Platform=.+"));
  EXPECT_THAT(lines[1], ::testing::MatchesRegex("Major Version=[0-9]+"));
  EXPECT_THAT(lines[4], ::testing::HasSubstr("Linux"));
  EXPECT_EQ(lines[6], "Computer Name=" + GetComputerNameText());
}

TEST_F(SystemReportsHere, MemoryStatus) {
  Logger().SendMemoryStatus();
  const auto lines = ReportLines(Sent().Details());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("Memory Load=([0-9]|[1-9][0-9]|100)%")))
      << lines[0];
  // Grouped decimals with a nonzero first digit. Indices 4 and 7 are not checked, and a value of 0
  // would not match this pattern.
  const std::regex grouped("[A-Za-z ]+=[1-9][0-9]{0,2}(,[0-9]{3})*");
  for (int i : {1, 2, 3, 5, 6}) EXPECT_TRUE(std::regex_match(lines[i], grouped)) << lines[i];
}

}  // namespace
}  // namespace quillmar
