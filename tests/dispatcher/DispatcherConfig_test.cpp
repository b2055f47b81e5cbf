// The configuration files, their precedence under the command line, and the
// aliases they give Alias destinations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConfigFile.h"
#include "FileOutlet.h"
#include "Routes.h"
#include "support/FakeDispatcher.h"

namespace quillmar::dispatcher {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Args is taken by value so its strings can be handed out as mutable char pointers, with
// "QMDispatcher" prepended as argv[0].
bool Load(std::vector<std::string> Args, TDispatcherOptions& Options, TAliasTable& Aliases,
          std::string& Error) {
  Args.insert(Args.begin(), "QMDispatcher");
  std::vector<char*> argv;
  for (std::string& a : Args) argv.push_back(a.data());
  return LoadDispatcherConfiguration(static_cast<int>(argv.size()), argv.data(), Options, Aliases,
                                     Error);
}

class DispatcherConfigTest : public ::testing::Test {
 protected:
  // The file's folders are created first; the stream is written, then flushed and closed when the
  // temporary is destroyed at the end of the statement.
  void Write(const std::string& Path, const std::string& Text) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream(Path) << Text;
  }
  test::TempFolder folder;
  // The system and user configuration folders are pointed into the temporary folder, so only files
  // written by the test are found.
  test::ScopedEnv sys{"QUILLMAR_SYSCONFDIR", folder.Path("etc")};
  test::ScopedEnv user{"XDG_CONFIG_HOME", folder.Path("home")};
};

TEST_F(DispatcherConfigTest, CommandLineOverridesTheUserFileWhichOverridesTheSystemFile) {
  // Keys may appear before any section header, and aliases live in their own section.
  Write(folder.Path("etc/dispatcher.conf"),
        "tcp-port = 1000\nmax-viewers = 5\n[aliases]\nerrors = Viewer\nshared = Viewer\n");
  Write(folder.Path("home/quillmar/dispatcher.conf"),
        "# mine\n[dispatcher]\ntcp-port=2000\nallow-remote-files = yes\nno-tcp = false\n"
        "[aliases]\nErrors = File[Path=/l/e]\n");
  TDispatcherOptions o;
  TAliasTable aliases;
  std::string error;
  // The port goes 1000 in the system file, 2000 in the user file, 3000 on the command line, and
  // the command line wins. max-viewers comes only from the system file, "yes" counts as true, and
  // no-tcp = false leaves TCP on. Aliases merge by name without regard to case: the user's Errors
  // replaces the system's errors under the key "errors", while shared comes through.
  ASSERT_TRUE(Load({"--tcp-port", "3000"}, o, aliases, error)) << error;
  EXPECT_EQ(o.TcpPort, 3000);
  EXPECT_EQ(o.Limits.MaxViewers, 5u);
  EXPECT_TRUE(o.AllowRemoteFiles);
  EXPECT_TRUE(o.Tcp);
  EXPECT_EQ(aliases, (TAliasTable{{"errors", "File[Path=/l/e]"}, {"shared", "Viewer"}}));

  // --config names the only file read.
  Write(folder.Path("other.conf"), "max-viewers = 7\n");
  // Neither standard file is read here, so the port falls back to its default and the aliases from
  // earlier are cleared. A missing --config file is an error, not a skipped one.
  TDispatcherOptions only;
  ASSERT_TRUE(Load({"--config=" + folder.Path("other.conf")}, only, aliases, error)) << error;
  EXPECT_EQ(only.Limits.MaxViewers, 7u);
  EXPECT_EQ(only.TcpPort, TDispatcherOptions{}.TcpPort);
  EXPECT_THAT(aliases, IsEmpty());
  EXPECT_FALSE(Load({"--config", folder.Path("missing.conf")}, only, aliases, error));
}

TEST_F(DispatcherConfigTest, MistakesNameTheirFileAndLine) {
  struct Case {
    const char* Name;
    const char* Text;
    const char* Error;
  };
  // Line numbers count blank lines, so bogus on the third line is reported as :3. The config key
  // is refused inside a file.
  const Case kCases[] = {
      {"unknown key", "\n\nbogus = 1\n", ":3: unknown setting 'bogus'"},
      {"bad number", "tcp-port = lots\n", ":1: --tcp-port needs a number"},
      {"switch with a value", "no-tcp = maybe\n", ":1: no-tcp takes true or false"},
      {"unknown section", "[server]\n", ":1: unknown section [server]"},
      {"no equals sign", "[aliases]\nlonely\n", ":2: expected \"name = value\""},
      {"config inside config", "config = /x\n", ":1: 'config' is not a setting"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    TDispatcherConfig config;
    std::string error;
    EXPECT_FALSE(ReadDispatcherConfig(c.Text, "f.conf", config, error));
    EXPECT_THAT(error, HasSubstr(std::string("f.conf") + c.Error));
  }
}

class AliasRouteTest : public ::testing::Test {
 protected:
  // The route Destination makes, and the notes it gave.
  TRoute Route(const std::string& Destination) {
    // The notes are cleared on each call, and MakeRoute must succeed even when parts of the
    // destination are dropped with a note.
    TRoute route;
    notes.clear();
    EXPECT_TRUE(MakeRoute(Destination, peer, policy, outlets, route, notes));
    return route;
  }
  test::TempFolder folder;
  TPeerInfo peer = [] {
    TPeerInfo p;
    p.Local = true;
    return p;
  }();
  TRoutePolicy policy;
  // The outlet table's reporter discards what it is given.
  TOutletTable outlets{[](std::string_view) {}};
  std::vector<std::string> notes;
};

TEST_F(AliasRouteTest, AliasesLeadThroughEachOtherToTheirDestinations) {
  const std::string file = folder.Path("a.jsonl");
  // Alias names are matched without regard to case: BOTH finds both, and Round finds round.
  policy.Aliases = {{"both", "Alias[Name=errors],Viewer"},
                    {"errors", "File[Path=" + file + "]"},
                    {"loop", "Alias[Name=Round]"},
                    {"round", "Alias[Name=loop]"},
                    {"broken", "Nonsense[x=1]"}};
  struct Case {
    const char* Name;
    std::string Destination;
    bool Viewer;
    std::size_t Outlets;
    const char* Note;  // "" for none
  };
  // BOTH expands to errors and Viewer, and errors to the file, giving one outlet plus the viewer.
  // The same file named directly and through an alias yields one outlet. An unknown alias is noted
  // and skipped while the rest still routes. A circle of aliases is noted and adds nothing,
  // leaving only the Viewer. An alias whose value cannot be read routes nowhere.
  const Case kCases[] = {
      {"through two aliases", "Alias[Name=BOTH]", true, 1, ""},
      {"alias beside the same file", "File[Path=" + file + "],Alias[Name=errors]", false, 1, ""},
      {"second alias of a string", "Alias[Name=errors],Alias[Name=nowhere]", false, 1,
       "'nowhere' not delivered: the configuration defines no such alias"},
      {"circle", "Viewer,Alias[Name=loop]", true, 0, "loop -> round -> loop lead in a circle"},
      {"unreadable alias", "Alias[Name=broken]", false, 0, "Nonsense is not recognized"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const TRoute route = Route(c.Destination);
    EXPECT_EQ(route.Viewer, c.Viewer);
    EXPECT_EQ(route.Outlets.size(), c.Outlets);
    if (*c.Note == '\0') {
      EXPECT_THAT(notes, IsEmpty());
    } else {
      EXPECT_THAT(notes, testing::Contains(HasSubstr(c.Note)));
    }
  }
}

TEST_F(AliasRouteTest, RegistrationsOfOneFileShareItsOutlet) {
  const std::string file = folder.Path("shared.jsonl");
  // The registrations differ in MaxSize, yet the path alone decides sharing: both get the same
  // outlet, while another path gets its own.
  const TRoute first = Route("File[Path=" + file + ";MaxSize=1]");
  const TRoute second = Route("Viewer,File[Path=" + file + "]");
  ASSERT_EQ(first.Outlets.size(), 1u);
  ASSERT_EQ(second.Outlets.size(), 1u);
  EXPECT_EQ(first.Outlets[0], second.Outlets[0]);
  EXPECT_NE(first.Outlets[0], Route("File[Path=" + file + "2]").Outlets[0]);
}

TEST_F(AliasRouteTest, LogsMacroIsTheStateFolder) {
  test::ScopedEnv state("XDG_STATE_HOME", folder.Path("state"));
  // $(logs) expands to quillmar/logs under XDG_STATE_HOME, and backslashes become slashes.
  const TRoute route = Route("File[Path=$(logs)\\sub\\app.qlg]");
  ASSERT_EQ(route.Outlets.size(), 1u);
  EXPECT_EQ(dynamic_cast<const TFileOutlet&>(*route.Outlets[0]).CurrentPath(),
            folder.Path("state/quillmar/logs/sub/app.qlg"));
}

}  // namespace
}  // namespace quillmar::dispatcher
