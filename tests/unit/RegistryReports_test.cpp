// The registry report over dconf databases compiled for the test: the
// user's database and a system database named by a profile of our own.
#include "support/ReportLines.h"
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace quillmar {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using test::ReportLines;

// Keyfile text per database file; compiled with dconf compile.
const std::map<std::string, std::string> kUserKeys = {
    {"a", "[Software/Example]\nName='Sample'\nCount=31\nData=[byte 0x0a, 0xff]\n"
          "[Software/Example/zeta]\nMinusOne=uint32 4294967295\n"
          "[Software/Example/Alpha]\nEmpty=@ay []\nlonger_name=['x', 'y']\nbig=int64 7\n"
          "[Software/Example/Alpha/Deep]\nOn=true\n"
          "[Software/Bare/Sub]\nv=1\n"},
};
// The system database shares Software/Example with the user's but holds Count as uint32 7 instead
// of 31 and adds Machine, and Software/Machine exists only here, so each report shows which
// database it read.
const std::map<std::string, std::string> kSystemKeys = {
    {"a", "[Software/Example]\nCount=uint32 7\nMachine='yes'\n[Software/Machine]\nx='1'\n"},
};

// The databases are compiled once per suite into a temporary folder; each test then points
// XDG_CONFIG_HOME and DCONF_PROFILE at that folder through the ScopedEnv members.
class RegistryReports : public test::SendFixture {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the trailing XXXXXX in place, so the array must be writable, and afterwards
    // it holds the folder that was created.
    char pattern[] = "/tmp/quillmar-dconf-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    gFolder = pattern;
    // The user database goes to config/dconf/user, where dconf looks for user-db:user once
    // XDG_CONFIG_HOME is the config folder.
    Compile(kUserKeys, gFolder + "/config/dconf/user");
    Compile(kSystemKeys, gFolder + "/system");
    // The profile names the user database first and the system database by its absolute path.
    std::ofstream(gFolder + "/profile") << "user-db:user\nfile-db:" << gFolder << "/system\n";
  }
  static void TearDownTestSuite() { fs::remove_all(gFolder); }

  // Writes each keyfile into the Db.d folder and runs dconf compile to build the binary database
  // at Db; Db's parent folder must exist before the compile can write there.
  static void Compile(const std::map<std::string, std::string>& Files, const std::string& Db) {
    const std::string source = Db + ".d";
    fs::create_directories(source);
    fs::create_directories(fs::path(Db).parent_path());
    for (const auto& [name, text] : Files) std::ofstream(source + "/" + name) << text;
    const std::string command = "dconf compile '" + Db + "' '" + source + "'";
    // std::system returns 0 only when the command succeeds; on any other result the failure shows
    // the command line.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Calls Forget before the call so that Sent() afterwards reports this call, then splits its
  // details into report lines.
  std::vector<std::string> Lines(const TCall& Call) {
    Forget();
    Call(Logger());
    return ReportLines(Sent().Details());
  }

  // Shared by the static setup and the members below, whose initialisers run when each test's
  // fixture is built, after SetUpTestSuite has set it.
  static inline std::string gFolder;
  test::ScopedEnv FConfig{"XDG_CONFIG_HOME", gFolder + "/config"};
  test::ScopedEnv FProfile{"DCONF_PROFILE", gFolder + "/profile"};
};

// The form without a root reads the current user's database, and false leaves out subkeys; a
// 32-bit value shows eight hex digits then its decimal, so 31 reads 0x0000001F (31), and bytes
// print as hex pairs each followed by a space.
TEST_F(RegistryReports, UserKeyWithAlignedSortedValues) {
  Forget();
  Logger().SendRegistry("Software\\Example", false);
  const TQuillmarMessage m = Sent();
  EXPECT_EQ(m.MsgType(), qmmInfo);
  EXPECT_EQ(m.MsgContent(), qmmRegistry);
  EXPECT_EQ(m.MsgText(), "HKEY_CURRENT_USER\\Software\\Example");
  EXPECT_EQ(m.TypeName(), "Registry Key");
  EXPECT_THAT(ReportLines(m.Details()),
              ElementsAre("[Software\\Example]", "Count = 0x0000001F (31)", "Data  = 0A FF ",
                          "Name  = Sample"));
}

// Subkeys follow depth-first, Deep before zeta, and values sort without regard to case, so big and
// Empty precede longer_name; uint32 4294967295 prints its decimal as signed -1, and an empty byte
// array prints nothing after the equals sign.
TEST_F(RegistryReports, SubKeysInOrderEachAfterAnEmptyLine) {
  EXPECT_THAT(Lines([](auto& l) { l.SendRegistry(qmmNote, "Software\\Example", true); }),
              ElementsAre("[Software\\Example]", "Count = 0x0000001F (31)", "Data  = 0A FF ",
                          "Name  = Sample", "", "[Software\\Example\\Alpha]",
                          "big         = 7", "Empty       = ",
                          "longer_name = ['x', 'y']", "", "[Software\\Example\\Alpha\\Deep]",
                          "On = true", "", "[Software\\Example\\zeta]",
                          "MinusOne = 0xFFFFFFFF (-1)"));
  EXPECT_EQ(Sent().MsgType(), qmmNote);
  // A key holding only subkeys: just its heading without them.
  EXPECT_THAT(Lines([](auto& l) { l.SendRegistry("Software\\Bare", false); }),
              ElementsAre("[Software\\Bare]"));
}

// Count reads 7 from the system database, not the user's 31, and the user's Data and Name are
// absent, so HKEY_LOCAL_MACHINE sees only the file-db.
TEST_F(RegistryReports, SystemDatabasesUnderLocalMachine) {
  EXPECT_THAT(Lines([](auto& l) { l.SendRegistry(HKEY_LOCAL_MACHINE, "Software\\Example", true); }),
              ElementsAre("[Software\\Example]", "Count   = 0x00000007 (7)", "Machine = yes"));
  EXPECT_EQ(Sent().MsgText(), "HKEY_LOCAL_MACHINE\\Software\\Example");
  // Software has no values of its own here, so its heading is followed straight by the blank line
  // and the first subkey.
  EXPECT_THAT(Lines([](auto& l) { l.SendRegistry(HKEY_LOCAL_MACHINE, "Software", true); }),
              ElementsAre("[Software]", "", "[Software\\Example]", "Count   = 0x00000007 (7)",
                          "Machine = yes", "", "[Software\\Machine]", "x = 1"));
}

// The error text carries the path but not the root; Software\Machine fails for the user even
// though the profile lists both databases.
TEST_F(RegistryReports, MissingKeysAreErrors) {
  struct Case {
    const char* Name;
    TCall Send;
    const char* Text;
  };
  const Case kCases[] = {
      {"no such key", [](auto& l) { l.SendRegistry("Software\\Nothing", true); },
       "SendRegistry Error: Key does not exist (Software\\Nothing)"},
      {"system only, asked as user", [](auto& l) { l.SendRegistry(qmmNote, "Software\\Machine", false); },
       "SendRegistry Error: Key does not exist (Software\\Machine)"},
      {"user only, asked as machine",
       [](auto& l) { l.SendRegistry(HKEY_LOCAL_MACHINE, "Software\\Bare", false); },
       "SendRegistry Error: Key does not exist (Software\\Bare)"},
      {"a value, not a key", [](auto& l) { l.SendRegistry("Software\\Example\\Name", false); },
       "SendRegistry Error: Key does not exist (Software\\Example\\Name)"},
      {"other root", [](auto& l) { l.SendRegistry(HKEY_USERS, "Software", false); },
       "SendRegistry Error: Key does not exist (Software)"},
      {"not a dconf path", [](auto& l) { l.SendRegistry("Software\\\\Example", false); },
       "SendRegistry Error: Key does not exist (Software\\\\Example)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    ExpectMessage(c.Send, qmmError, qmmText, c.Text);
  }
}

TEST_F(RegistryReports, DisabledSendsNothing) {
  ExpectNothingSentWhileDisabled({
      [](auto& l) { l.SendRegistry("Software", true); },
      [](auto& l) { l.SendRegistry(qmmError, "Nothing", true); },
      [](auto& l) { l.SendRegistry(HKEY_LOCAL_MACHINE, "Software", true); },
      [](auto& l) { l.SendRegistry(qmmError, HKEY_USERS, "x", false); },
  });
}

// This machine's real settings: the root folder of the user's store
// always exists and heads its report.
class RegistryReportsHere : public test::SendFixture {};

// This fixture sets no environment, so dconf reads the machine's own profile and user database.
TEST_F(RegistryReportsHere, RootOfTheUsersStore) {
  Logger().SendRegistry("", false);
  const auto lines = ReportLines(Sent().Details());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "[]");
  // An empty key still gets the root and its trailing backslash in the message text.
  EXPECT_EQ(Sent().MsgText(), "HKEY_CURRENT_USER\\");
}

}  // namespace
}  // namespace quillmar
