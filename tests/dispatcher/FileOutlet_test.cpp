// Log files on disk: rotation by size and by date, gzip members readable
// while the file grows, and a disk that refuses writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "FileOutlet.h"
#include "support/FakeDispatcher.h"

namespace quillmar::dispatcher {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono;
namespace fs = std::filesystem;

TQuillmarMessage Message(const std::string& Text) {
  TQuillmarMessage m;
  m.SetMsgText(Text);
  return m;
}

// A file that cannot be opened gives no lines.
std::vector<std::string> Lines(const std::string& Path) {
  std::vector<std::string> lines;
  std::ifstream in(Path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line of a gzip file, read with zlib as any reader would.
std::vector<std::string> GzipLines(const std::string& Path) {
  gzFile f = gzopen(Path.c_str(), "rb");
  std::string all;
  char buf[4096];
  // Reading stops when gzread returns zero or an error; a file that cannot be opened gives an
  // empty list.
  for (int n; f != nullptr && (n = gzread(f, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  if (f != nullptr) gzclose(f);
  std::vector<std::string> lines;
  // Only newline-terminated lines are kept, so a partial last line is never counted as a whole
  // line.
  for (std::size_t at = 0, nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1) {
    lines.push_back(all.substr(at, nl - at));
  }
  return lines;
}

class FileOutletTest : public ::testing::Test {
 protected:
  // Whatever the outlet reports is collected in the fixture so each test can check it.
  TReporter Reporter() {
    return [this](std::string_view Text) { reports.emplace_back(Text); };
  }
  std::string Path(const std::string& Name) const { return folder.Path() + "/" + Name; }

  test::TempFolder folder;
  std::vector<std::string> reports;
};

TEST_F(FileOutletTest, SizeRotationKeepsTheNewestLinesInPartsUnderTheLimit) {
  // The settings hold the path, a 2048-byte limit and two older parts, app.jsonl.1 and
  // app.jsonl.2, as the checks below expect.
  TLogFileSettings s{Path("app.jsonl"), 2048, 2};
  {
    // The outlet lives in its own block so it is destroyed, and its data written out, before the
    // files are read.
    TFileOutlet outlet(s, Reporter());
    for (int i = 0; i < 40; ++i) outlet.Deliver(Message("entry " + std::to_string(i)), {});
  }
  EXPECT_FALSE(fs::exists(Path("app.jsonl.3")));
  std::vector<std::string> all;
  // The oldest part comes first, so the lines are collected in delivery order.
  for (const char* name : {"app.jsonl.2", "app.jsonl.1", "app.jsonl"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(Path(name)));
    EXPECT_LE(fs::file_size(Path(name)), 2048u);
    for (const std::string& line : Lines(Path(name))) all.push_back(line);
  }
  // What is kept is an unbroken run of the newest messages.
  ASSERT_GT(all.size(), 10u);
  ASSERT_LT(all.size(), 40u);
  // If N lines survive, they must be entries 40 - N to 39 in order; 25 lines, for example, means
  // entries 15 to 39.
  const std::size_t first = 40 - all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_THAT(all[i], HasSubstr("\"entry " + std::to_string(first + i) + "\""));
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(FileOutletTest, DatedFilesFollowTheWallClockAndNeverNameAFolder) {
  // Dated names use local time; the test's day must not depend on the machine's zone.
  struct Utc {
    // TZ is set to UTC and tzset is run again both on entry and after the variable is reset, so
    // here local time equals UTC and afterwards the machine's zone applies again.
    std::optional<test::ScopedEnv> Tz{std::in_place, "TZ", "UTC"};
    Utc() { tzset(); }
    ~Utc() {
      Tz.reset();
      tzset();
    }
  } utc;
  // One second before midnight; two seconds later the clock is on the 16th.
  system_clock::time_point now = sys_days{2026y / 12 / 15} + 23h + 59min + 59s;
  TFileOutletHooks hooks;
  hooks.Clock = [&] { return now; };
  // Dated names are on, with quoted slashes in the pattern. The date goes before the first dot of
  // the name and its slashes become dashes, so app.qlog.jsonl becomes app-2026-12-15.qlog.jsonl
  // and no folder is made.
  TLogFileSettings s{Path("app.qlog.jsonl"), 0, 0, true, "yyyy'/'mm'/'dd"};
  {
    TFileOutlet outlet(s, Reporter(), hooks);
    outlet.Deliver(Message("late"), {});
    now += 2s;
    outlet.Deliver(Message("early"), {});
  }
  const std::vector<std::string> day1 = Lines(Path("app-2026-12-15.qlog.jsonl"));
  const std::vector<std::string> day2 = Lines(Path("app-2026-12-16.qlog.jsonl"));
  ASSERT_EQ(day1.size(), 1u);
  ASSERT_EQ(day2.size(), 1u);
  EXPECT_THAT(day1[0], HasSubstr("\"late\""));
  EXPECT_THAT(day2[0], HasSubstr("\"early\""));
}

TEST_F(FileOutletTest, CompressedFileReadsWholeAfterEveryFlushWhileStillOpen) {
  // The sixth field turns on gzip, which appends .gz to the path.
  TLogFileSettings s{Path("app.jsonl"), 0, 0, false, "yyyymmdd", true};
  TFileOutlet outlet(s, Reporter());
  EXPECT_EQ(outlet.CurrentPath(), Path("app.jsonl.gz"));
  outlet.Deliver(Message("one"), {});
  // Each flush must leave complete gzip data, so zlib can read the file while it is still open.
  outlet.Flush();
  ASSERT_EQ(GzipLines(outlet.CurrentPath()).size(), 1u);
  outlet.Deliver(Message("two"), {});
  outlet.Deliver(Message("three"), {});
  // A time one second ahead makes the two batched messages due, so they are written without a
  // Flush.
  outlet.Tick(TOutletClock::now() + seconds(1));  // the batch is due
  const std::vector<std::string> lines = GzipLines(outlet.CurrentPath());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[2], HasSubstr("\"three\""));
}

// A disk that fills up part way through a write: the torn batch is cut off
// again, told once, and the first write that succeeds tells what was lost.
TEST_F(FileOutletTest, FullDiskLosesOnlyTheFailedBatchesAndIsReportedOnce) {
  int failing = 0;
  TFileOutletHooks hooks;
  // While failing is nonzero, the first call writes only half its data and later calls fail with
  // ENOSPC, counting failing down; at zero, writes go through again.
  hooks.Write = [&](int Fd, const void* Data, std::size_t Size) -> ssize_t {
    if (failing == 0) return ::write(Fd, Data, Size);
    if (failing-- == 3) return ::write(Fd, Data, Size / 2);  // a torn write first
    errno = ENOSPC;
    return -1;
  };
  // Only the path is given; the other settings keep their defaults.
  TFileOutlet outlet(TLogFileSettings{Path("app.jsonl")}, Reporter(), hooks);
  outlet.Deliver(Message("kept"), {});
  outlet.Flush();
  failing = 3;
  for (const char* text : {"lost 1", "lost 2"}) {
    outlet.Deliver(Message(text), {});
    outlet.Deliver(Message(text), {});
    outlet.Flush();
  }
  outlet.Deliver(Message("after"), {});
  outlet.Flush();

  const std::vector<std::string> lines = Lines(Path("app.jsonl"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], HasSubstr("\"kept\""));
  EXPECT_THAT(lines[1], HasSubstr("\"after\""));
  // Two batches of two messages each failed, so four are lost. The disk error is reported once,
  // and the first successful write reports the count.
  EXPECT_EQ(outlet.Lost(), 4u);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_THAT(reports[0], HasSubstr("No space left on device"));
  EXPECT_THAT(reports[1], HasSubstr("writing again; 4 messages were lost"));
}

// Root writes into read-only folders, but not below a file.
TEST_F(FileOutletTest, UnwritableFolderIsReportedOnceAndNothingElseSuffers) {
  struct Case {
    const char* Name;
    const char* Folder;
    bool AsRootToo;
    const char* Error;
  };
  // Root can write into the read-only folder, so that case is skipped under root, while a path
  // below a plain file fails for everyone.
  const Case kCases[] = {{"read-only folder", "locked", false, "Permission denied"},
                         {"folder that is a file", "plain", true, "Not a directory"}};
  fs::create_directory(Path("locked"));
  chmod(Path("locked").c_str(), 0500);
  std::ofstream(Path("plain")) << "x";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    if (!c.AsRootToo && geteuid() == 0) continue;
    reports.clear();
    // The folders for this path cannot be created, so all three flushed messages are lost but only
    // one report is made.
    TFileOutlet outlet(TLogFileSettings{Path(c.Folder) + "/deep/app.jsonl"}, Reporter());
    for (int i = 0; i < 3; ++i) {
      outlet.Deliver(Message("x"), {});
      outlet.Flush();
    }
    EXPECT_EQ(outlet.Lost(), 3u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr(c.Error));
  }
  // Write permission is given back so the temporary folder's contents can be deleted afterwards.
  chmod(Path("locked").c_str(), 0700);
}

}  // namespace
}  // namespace quillmar::dispatcher
