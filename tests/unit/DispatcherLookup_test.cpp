// Where the dispatcher program is found when no configuration names it, and
// the log a started dispatcher writes to.
#include <quillmar/QuillmarPlatform.h>

#include "DispatcherLookup.h"
#include "platform/Launch.h"
#include "support/FakeDispatcher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace quillmar {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder from mkdtemp, which is removed with all its contents
// afterwards; if mkdtemp fails, FRoot stays empty and each test stops at its first assertion.
class DispatcherLookupTest : public ::testing::Test {
 protected:
  DispatcherLookupTest() {
    std::string pattern = (fs::temp_directory_path() / "qmlookup-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) FRoot = pattern;
  }
  ~DispatcherLookupTest() override {
    std::error_code ignored;
    if (!FRoot.empty()) fs::remove_all(FRoot, ignored);
  }

  std::string In(std::string_view Name) const { return FRoot + "/" + std::string(Name); }

  // Folder/QMDispatcher, a script with the given mode.
  void Program(std::string_view Folder, mode_t Mode) const {
    fs::create_directories(In(Folder));
    const std::string path = In(Folder) + "/QMDispatcher";
    // The temporary ofstream closes at the end of the statement, so the file exists before chmod
    // sets its mode.
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), Mode);
  }

  static std::string ReadAll(const std::string& Path) {
    std::ifstream in(Path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string FRoot;
};

// The program in the install folder wins; otherwise PATH entries are tried in order and the first
// executable file is taken; when neither finds one, the bare name is returned.
TEST_F(DispatcherLookupTest, InstalledFolderThenPathThenTheBareName) {
  ASSERT_FALSE(FRoot.empty());
  Program("install", 0755);
  Program("a", 0755);
  Program("b", 0755);
  Program("noexec", 0644);
  Program(".", 0755);  // what "." or an empty PATH entry would find
  // A folder named QMDispatcher has execute bits but must still be passed over.
  fs::create_directories(In("dirprog/QMDispatcher"));
  fs::create_directories(In("empty"));

  struct Case {
    const char* Name;
    std::string Install;
    std::string SearchPath;
    std::string Expected;
  };
  const Case kCases[] = {
      {"installed program first", In("install"), In("a") + ":" + In("b"), In("install/QMDispatcher")},
      {"install folder given with its slash", In("install/"), In("a"), In("install/QMDispatcher")},
      {"not installed: first along PATH", In("empty"), In("empty") + ":" + In("b") + ":" + In("a"),
       In("b/QMDispatcher")},
      {"no install folder", "", In("a"), In("a/QMDispatcher")},
      {"not executable or a folder: passed over", In("noexec"),
       In("dirprog") + ":" + In("noexec") + ":" + In("a"), In("a/QMDispatcher")},
      {"relative and empty PATH entries: passed over", "", "::.:install:", "QMDispatcher"},
      {"found nowhere: the bare name", In("empty"), In("empty"), "QMDispatcher"},
      {"no PATH", In("empty"), "", "QMDispatcher"},
  };
  // Running from FRoot makes relative entries such as "." and "install" point at real programs, so
  // the case that skips them shows they are ignored, not merely empty.
  const fs::path oldCwd = fs::current_path();
  fs::current_path(FRoot);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(detail::FindDispatcherProgram(c.Install, c.SearchPath), c.Expected);
  }
  fs::current_path(oldCwd);
}

TEST_F(DispatcherLookupTest, ConfigurationWinsOverTheLookup) {
  ASSERT_FALSE(FRoot.empty());
  Program("a", 0755);
  test::ScopedEnv path("PATH", In("a"));
  {
    // Taken as it stands, even when nothing is there.
    test::ScopedConfig config("Dispatcher=/nowhere/QMDispatcher\nInstallPath=/opt/q\n");
    // The configured install folder gains a trailing slash.
    EXPECT_EQ(GetDispatcherPath(), "/nowhere/QMDispatcher");
    EXPECT_EQ(GetInstallPath(), "/opt/q/");
  }
  // Without configuration the install path is whatever InstalledProgramFolder reports, absolute
  // and ending in a slash.
  const std::string installed = detail::InstalledProgramFolder();
  EXPECT_TRUE(installed.starts_with('/') && installed.ends_with('/')) << installed;
  test::ScopedConfig none("");
  EXPECT_EQ(GetInstallPath(), installed);
  // A real dispatcher there would win over PATH, so the PATH expectation holds only when none is
  // installed.
  if (detail::IsExecutableFile(installed + "QMDispatcher")) {
    GTEST_SKIP() << "a dispatcher is installed in " << installed << ", so PATH is not reached";
  }
  EXPECT_EQ(GetDispatcherPath(), In("a/QMDispatcher"));
}

TEST(DispatcherLogPath, UnderTheXdgStateFolder) {
  struct Case {
    const char* Name;
    const char* StateHome;
    const char* Home;
    const char* Expected;
  };
  // An absolute XDG_STATE_HOME is used, and a relative or empty one falls back to
  // HOME/.local/state; either way quillmar/dispatcher.log is appended without doubling a trailing
  // slash.
  const Case kCases[] = {
      {"absolute XDG_STATE_HOME", "/s/state", "/home/u", "/s/state/quillmar/dispatcher.log"},
      {"XDG_STATE_HOME with its slash", "/s/state/", "/home/u", "/s/state/quillmar/dispatcher.log"},
      {"relative XDG_STATE_HOME: ignored", "state", "/home/u",
       "/home/u/.local/state/quillmar/dispatcher.log"},
      {"empty XDG_STATE_HOME", "", "/home/u/", "/home/u/.local/state/quillmar/dispatcher.log"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    test::ScopedEnv state("XDG_STATE_HOME", c.StateHome);
    test::ScopedEnv home("HOME", c.Home);
    EXPECT_EQ(GetDispatcherLogPath(), c.Expected);
  }
}

TEST_F(DispatcherLookupTest, LogIsPrivateAppendedAndRotatedOnce) {
  ASSERT_FALSE(FRoot.empty());
  const std::string folder = In("state/deeper/quillmar");
  const std::string log = folder + "/dispatcher.log";
  // Each call opens the log, checks the descriptor and writes once; the descriptor must lie above
  // the three standard ones and carry close-on-exec, and it goes out of scope when the lambda
  // returns.
  const auto append = [&](std::uint64_t RotateAbove, std::string_view Text) {
    const detail::TUniqueFd fd = detail::OpenDispatcherLog(log, RotateAbove);
    ASSERT_TRUE(fd.Valid());
    EXPECT_GT(fd.Get(), STDERR_FILENO);
    EXPECT_EQ(::fcntl(fd.Get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    ASSERT_EQ(::write(fd.Get(), Text.data(), Text.size()), static_cast<ssize_t>(Text.size()));
  };
  // With a 1000-byte limit the short log is never moved aside, so both writes land in one file, in
  // order.
  append(1000, "one\n");
  append(1000, "two\n");
  EXPECT_EQ(ReadAll(log), "one\ntwo\n");
  struct stat info {};
  // Folders made on the way are private to the owner (0700), and the log itself is 0600.
  for (const std::string& made : {In("state/deeper"), folder}) {
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  append(4, "three\n");  // over 4 bytes: moved aside first
  EXPECT_EQ(ReadAll(log + ".1"), "one\ntwo\n");
  EXPECT_EQ(ReadAll(log), "three\n");
  append(4, "four\n");  // the older one is replaced, not kept
  EXPECT_EQ(ReadAll(log + ".1"), "three\n");
  EXPECT_EQ(ReadAll(log), "four\n");
}

// In each case the open must return an invalid descriptor.
TEST_F(DispatcherLookupTest, LogRefusals) {
  ASSERT_FALSE(FRoot.empty());
  struct Case {
    const char* Name;
    // Each case plants something in, or in place of, a fresh 0700 folder before the open is tried.
    std::function<void(const std::string& Folder)> Plant;  // Folder: where the log would live
  };
  const std::string target = In("target");
  std::ofstream(target) << "";
  const Case kCases[] = {
      {"log is a symbolic link",
       [&](const std::string& Folder) { fs::create_symlink(target, Folder + "/dispatcher.log"); }},
      {"log is a FIFO", [](const std::string& Folder) { ::mkfifo((Folder + "/dispatcher.log").c_str(), 0600); }},
      {"log is a folder", [](const std::string& Folder) { fs::create_directory(Folder + "/dispatcher.log"); }},
      {"folder is a symbolic link",
       [&](const std::string& Folder) {
         // The fresh folder is swapped for a symbolic link to FRoot.
         fs::remove(Folder);
         fs::create_directory_symlink(In("."), Folder);
       }},
      {"folder writable by others", [](const std::string& Folder) { ::chmod(Folder.c_str(), 0777); }},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = In("case" + std::to_string(n++));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    c.Plant(folder);
    EXPECT_FALSE(detail::OpenDispatcherLog(folder + "/dispatcher.log", 1000).Valid());
  }
  // The symbolic-link case must not have written through the link into target.
  EXPECT_EQ(ReadAll(target), "");
  EXPECT_FALSE(detail::OpenDispatcherLog("dispatcher.log", 1000).Valid());  // no folder named
}

}  // namespace
}  // namespace quillmar
