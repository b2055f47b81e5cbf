/*
 * Checks the platform layer: InstallPath and Dispatcher read from a configuration folder and its
 * policies subfolder, machine and user names with their limits, the program's own folder and name,
 * and the documents folder from the XDG user-dirs file. It also checks the dispatcher socket path
 * taken from the environment and the checks made on a socket folder before use. ScopedEnv and the
 * PlatformTest fixture give each test a temporary folder and environment variables that are put
 * back afterwards. PATH points at that empty folder.
 */
#include <quillmar/QuillmarPlatform.h>

#include "DispatcherLookup.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace quillmar {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // Saves the old value before overwriting it. A null value unsets the variable, and the
  // destructor restores the saved value or unsets the variable again when there was none.
  ScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    Set(value);
  }
  ~ScopedEnv() { Set(FOld ? FOld->c_str() : nullptr); }

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      ::setenv(FName, value, 1);
    } else {
      ::unsetenv(FName);
    }
  }
  // Only the pointer is kept, so the name must outlive the object; every caller here passes a
  // string literal.
  const char* FName;
  std::optional<std::string> FOld;
};

// A fresh folder per test, removed afterwards.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillmar-plat-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so pattern then names the created folder. A
    // failure stops the test before FRoot is used.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FRoot = pattern;
    FPath.emplace("PATH", FRoot.c_str());  // no QMDispatcher along it
  }
  void TearDown() override {
    // PATH is restored before the folder goes. remove_all takes an error_code so that a cleanup
    // failure does not throw.
    FPath.reset();
    std::error_code ec;
    fs::remove_all(FRoot, ec);
  }
  static void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // What GetDispatcherPath gives when nothing is configured: normally the
  // bare name, unless this machine has a dispatcher installed.
  std::string Unconfigured() const {
    // FRoot is passed as the search path, matching the PATH the fixture set.
    return detail::FindDispatcherProgram(detail::InstalledProgramFolder(), FRoot.string());
  }
  fs::path FRoot;
  std::optional<ScopedEnv> FPath;
};

TEST_F(PlatformTest, ConfigurationFilesAndTheirFallback) {
  struct Case {
    const char* Name;
    const char* main;      // content of 5.0.conf, null: no file
    const char* policies;  // content of policies/5.0.conf, null: no file
    const char* installPath;  // null: not configured
    const char* dispatcher;   // null: not configured
  };
  // Each row gets its own folder, named after the row. In these rows policies/5.0.conf counts only
  // when there is no main file, and then only for Dispatcher. Keys match in any case, and blanks
  // around keys and values are trimmed. '#' starts a comment only at the start of a line. An empty
  // value counts as unset, and the last of repeated keys wins.
  const Case kCases[] = {
      {"no files", nullptr, nullptr, nullptr, nullptr},
      {"main without Dispatcher: policies not consulted", "InstallPath=/opt/quillmar\n",
       "Dispatcher=/pol/QMDispatcher\n", "/opt/quillmar/", nullptr},
      {"policies only: Dispatcher from there, InstallPath never", nullptr,
       "InstallPath=/pol/\nDispatcher=/pol/QMDispatcher\n", nullptr, "/pol/QMDispatcher"},
      {"blanks, comments, CR LF, bad lines, key case",
       "# Quillmar\r\n\r\ngarbage line\r\n=orphan\r\n\x01\xff\xfe\r\n"
       "  installpath \t=  /opt/q q/  \r\n  Dispatcher =\t/usr/bin/QM Dispatcher # not a comment \r\n",
       "Dispatcher=/pol/QMDispatcher\n", "/opt/q q/", "/usr/bin/QM Dispatcher # not a comment"},
      {"empty values give the defaults", "InstallPath=\nDispatcher=  \n", nullptr, nullptr, nullptr},
      {"last of repeated keys, no final newline", "Dispatcher=/a\nDispatcher=/b", nullptr, nullptr, "/b"},
      {"commented-out key", "#Dispatcher=/a\n", nullptr, nullptr, nullptr},
      {"value holding '='", "Dispatcher=/x/a=b\n", nullptr, nullptr, "/x/a=b"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const fs::path dir = FRoot / c.Name;
    fs::create_directories(dir);
    if (c.main) WriteFile(dir / "5.0.conf", c.main);
    if (c.policies) WriteFile(dir / "policies" / "5.0.conf", c.policies);
    ScopedEnv env("QUILLMAR_SYSCONFDIR", dir.c_str());
    // Values that are not configured fall back to the installed program folder and to the
    // unconfigured search result.
    EXPECT_EQ(GetInstallPath(), c.installPath ? c.installPath : detail::InstalledProgramFolder());
    EXPECT_EQ(GetDispatcherPath(), c.dispatcher ? c.dispatcher : Unconfigured());
  }
}

TEST_F(PlatformTest, OversizedConfigurationIsIgnoredWhole) {
  // A megabyte of '#' makes the file too large, so even its valid first line is dropped, and the
  // policies file is not used in its place.
  std::string big = "Dispatcher=/big/QMDispatcher\n";
  big += std::string(1024 * 1024, '#');
  WriteFile(FRoot / "5.0.conf", big);
  WriteFile(FRoot / "policies" / "5.0.conf", "Dispatcher=/pol/QMDispatcher\n");
  ScopedEnv env("QUILLMAR_SYSCONFDIR", FRoot.c_str());
  EXPECT_EQ(GetDispatcherPath(), Unconfigured());
}

TEST(PlatformNames, ComputerAndUserNames) {
  char host[256] = {};
  // Passing one byte less than the buffer leaves the zeroed last byte to end the string.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const std::string computer = GetComputerNameText();
  // The computer name is the host name cut at its first dot and then to at most 15 characters, so
  // it is always a prefix of the host name.
  EXPECT_LE(computer.size(), 15u);
  EXPECT_EQ(computer.find('.'), std::string::npos);
  EXPECT_EQ(std::string(host).rfind(computer, 0), 0u) << "not a prefix of " << host;
  EXPECT_TRUE(computer.size() == 15 || computer == std::string(host).substr(0, std::string(host).find('.')));

  const passwd* pw = ::getpwuid(::geteuid());
  // The name comes from the passwd entry of the effective user, cut to 80 characters, and is empty
  // when there is no entry.
  EXPECT_EQ(GetUserNameText(), pw ? std::string(pw->pw_name).substr(0, 80) : std::string());
}

TEST(PlatformNames, TruncationCountsCharactersNotBytes) {
  // Limits count UTF-8 characters, so a multibyte sequence is kept or dropped whole. Two of three
  // two-byte characters keep 4 bytes, and 'a' plus a four-byte character keep 5 bytes.
  EXPECT_EQ(detail::TruncateUtf8("abcdef", 3), "abc");
  EXPECT_EQ(detail::TruncateUtf8("ab", 3), "ab");
  EXPECT_EQ(detail::TruncateUtf8("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(detail::TruncateUtf8("a\xf0\x9f\x98\x80z", 2), "a\xf0\x9f\x98\x80");
  EXPECT_EQ(detail::TruncateUtf8("abc", 0), "");
}

TEST(PlatformNames, ProgramFolderAndName) {
  const std::string dir = GetAppExeDir();
  ASSERT_FALSE(dir.empty());
  // The folder ends with '/', so the program name can be appended directly, as the file check
  // below does.
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(GetAppExeName(), "QuillmarPlatform_test");
  EXPECT_TRUE(fs::is_regular_file(dir + GetAppExeName()));
}

TEST_F(PlatformTest, DocumentsFolder) {
  struct Case {
    const char* Name;
    const char* userDirs;  // content of user-dirs.dirs, null: no file
    bool inXdgConfigHome;  // file under $XDG_CONFIG_HOME instead of ~/.config
    const char* expected;  // "~" stands for the fake home
  };
  // The value must be double-quoted and must start with $HOME or be absolute, and a backslash
  // escapes a quote. The file is read from $XDG_CONFIG_HOME when that is set, else from ~/.config.
  // A rejected line leaves the default ~/Documents/, and every result ends with '/'.
  const Case kCases[] = {
      {"no user-dirs file", nullptr, false, "~/Documents/"},
      {"$HOME form", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Docs \xc3\xa9\"\n",
       false, "~/Docs \xc3\xa9/"},
      {"absolute form", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", false,
       "/srv/docs/"},
      {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", false, "~/a\"b/"},
      {"XDG_CONFIG_HOME honoured", "XDG_DOCUMENTS_DIR=\"$HOME/FromXdg\"\n", true, "~/FromXdg/"},
      {"relative value ignored", "XDG_DOCUMENTS_DIR=\"Docs\"\n", false, "~/Documents/"},
      {"unquoted value ignored", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", false, "~/Documents/"},
      {"commented line ignored", "#XDG_DOCUMENTS_DIR=\"/x\"\n", false, "~/Documents/"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const fs::path home = FRoot / c.Name / "home";
    const fs::path xdg = FRoot / c.Name / "xdg";
    fs::create_directories(home / ".config");
    fs::create_directories(xdg);
    if (c.userDirs) WriteFile((c.inXdgConfigHome ? xdg : home / ".config") / "user-dirs.dirs", c.userDirs);
    ScopedEnv envHome("HOME", home.c_str());
    // In the other rows the variable is unset, so a value from the machine running the tests
    // cannot leak in.
    ScopedEnv envXdg("XDG_CONFIG_HOME", c.inXdgConfigHome ? xdg.c_str() : nullptr);
    std::string expected = c.expected;
    if (expected.starts_with('~')) expected = home.string() + expected.substr(1);
    EXPECT_EQ(GetDocumentsFolder(), expected);
  }
}

// QUILLMAR_DISPATCHER_SOCKET wins over everything else. Otherwise an absolute XDG_RUNTIME_DIR
// gives <dir>/quillmar/dispatcher.sock, and a relative or missing one falls back to
// /tmp/quillmar-<euid>/dispatcher.sock.
TEST(PlatformSocket, PathFromEnvironment) {
  const std::string uid = std::to_string(::geteuid());
  {
    ScopedEnv s("QUILLMAR_DISPATCHER_SOCKET", "/x/test.sock");
    ScopedEnv r("XDG_RUNTIME_DIR", "/run/user/7");
    EXPECT_EQ(GetDispatcherSocketPath(), "/x/test.sock");
  }
  ScopedEnv s("QUILLMAR_DISPATCHER_SOCKET", nullptr);
  {
    ScopedEnv r("XDG_RUNTIME_DIR", "/run/user/7");
    EXPECT_EQ(GetDispatcherSocketPath(), "/run/user/7/quillmar/dispatcher.sock");
  }
  {
    ScopedEnv r("XDG_RUNTIME_DIR", "relative/dir");
    EXPECT_EQ(GetDispatcherSocketPath(), "/tmp/quillmar-" + uid + "/dispatcher.sock");
  }
  ScopedEnv r("XDG_RUNTIME_DIR", nullptr);
  EXPECT_EQ(GetDispatcherSocketPath(), "/tmp/quillmar-" + uid + "/dispatcher.sock");
}

TEST_F(PlatformTest, SocketFolderIsCreatedPrivateAndReused) {
  // The folder does not exist at first. The first call creates it with mode 0700, and later calls
  // accept it as it stands.
  const fs::path folder = FRoot / "quillmar";
  const std::string socket = (folder / "dispatcher.sock").string();
  std::string error;
  ASSERT_TRUE(PrepareDispatcherSocketFolder(socket, &error)) << error;
  struct stat st {};
  // lstat describes the entry itself, so a symlink in this place would not pass as a directory.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(PrepareDispatcherSocketFolder(socket, &error)) << error;
  // Others may look but not write: nobody can plant a socket there.
  fs::permissions(folder, fs::perms(0755));
  EXPECT_TRUE(PrepareDispatcherSocketFolder(socket, &error)) << error;
}

TEST_F(PlatformTest, SocketFolderRefusals) {
  fs::create_directories(FRoot / "open");
  fs::permissions(FRoot / "open", fs::perms(0757));
  fs::create_directories(FRoot / "group");
  fs::permissions(FRoot / "group", fs::perms(0770));
  fs::create_directories(FRoot / "tmp");
  fs::permissions(FRoot / "tmp", fs::perms(01777));
  fs::create_directories(FRoot / "private");
  fs::permissions(FRoot / "private", fs::perms(0700));
  fs::create_directory_symlink(FRoot / "private", FRoot / "link");
  WriteFile(FRoot / "file", "x");
  struct Case {
    std::string socket;
    const char* reason;
  };
  // Group or other write access is refused, sticky bit included, and the message shows the mode in
  // octal. A symlink to a private folder and a plain file are both not a directory. A folder whose
  // parent is missing cannot be created. An over-long socket path and an empty one are refused.
  const Case cases[] = {
      {(FRoot / "open" / "d.sock").string(), "is writable by other users (mode 0757)"},
      {(FRoot / "group" / "d.sock").string(), "is writable by other users (mode 0770)"},
      {(FRoot / "tmp" / "d.sock").string(), "is writable by other users (mode 1777)"},
      {(FRoot / "link" / "d.sock").string(), "is not a directory"},
      {(FRoot / "file" / "d.sock").string(), "is not a directory"},
      {(FRoot / "missing" / "sub" / "d.sock").string(), "cannot be created"},
      {(FRoot / std::string(120, 'x')).string(), "longer than"},
      {"", "empty"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(PrepareDispatcherSocketFolder(c.socket, &error)) << c.socket;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.socket << ": " << error;
  }
  // A null error pointer is accepted; the refusal still shows in the result.
  EXPECT_FALSE(PrepareDispatcherSocketFolder((FRoot / "open" / "d.sock").string(), nullptr));
}

TEST_F(PlatformTest, SocketFolderOfAnotherUserIsRefused) {
  // Giving the folder to another uid needs chown rights, so this test runs only as root.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const fs::path folder = FRoot / "theirs";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms(0700));
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  std::string error;
  // The mode is private, yet the other owner alone is enough to refuse the folder.
  EXPECT_FALSE(PrepareDispatcherSocketFolder((folder / "d.sock").string(), &error));
  EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillmar
