// The destination string: writing, path macros, reading and its errors.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarPlatform.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quillmar {
namespace {

// Sets an environment variable for one scope (nullptr unsets it).
class ScopedEnv {
 public:
  // Any earlier value of the variable is saved before it is changed, so the destructor can put it
  // back. A variable that was unset leaves FOld empty and is unset again on exit.
  ScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // Restores in reverse of the constructor. Objects declared later in a scope are destroyed first,
  // so nested ScopedEnv objects for the same name unwind correctly.
  ~ScopedEnv() {
    if (FOld) ::setenv(FName, FOld->c_str(), 1);
    else ::unsetenv(FName);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object. Every caller here passes a
  // string literal.
  const char* FName;
  // Empty when the variable was unset at construction. The destructor tests this to choose between
  // setenv and unsetenv.
  std::optional<std::string> FOld;
};

// A home folder without a user-dirs file, so the documents folder is
// $HOME/Documents/.
class DestinationString : public ::testing::Test {
 protected:
  // Members are built in declaration order, so FHome exists before FEnvHome reads FHome.c_str().
  // Reordering the three field declarations would hand setenv an unconstructed string.
  // XDG_CONFIG_HOME stays unset until the fixture is destroyed.
  DestinationString()
      : FHome(MakeHome()), FEnvHome("HOME", FHome.c_str()), FEnvXdg("XDG_CONFIG_HOME", nullptr) {}
  // The destructor body runs before the members are destroyed, so the temporary folder is removed
  // while HOME still names it. The two ScopedEnv members then restore the caller's environment.
  ~DestinationString() override { std::filesystem::remove_all(FHome); }

  // Ends in '/', the same form ExpandFilePath returns. This lets the tests join it directly to a
  // relative tail, as in Docs() + "Logs/".
  std::string Docs() const { return FHome + "/Documents/"; }

  // Text with "{docs}" replaced by the documents folder.
  std::string Expand(std::string text) const {
    // Each search restarts from the beginning of the text, which also reaches placeholders that
    // follow an earlier replacement.
    const std::string key = "{docs}";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
      text.replace(at, key.size(), Docs());
    return text;
  }

  // Returns the message of an EQuillmarInvalidDestination. Any other exception escapes and fails
  // the test. The "(no error)" sentinel lets one EXPECT_EQ check both "raised with this text" and
  // "did not raise".
  static std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const EQuillmarInvalidDestination& e) {
      return e.what();
    }
    return "(no error)";
  }

 private:
  // mkdtemp rewrites the trailing XXXXXX in place and creates the folder, so it needs the writable
  // buffer from std::string::data(). A failure throws from the fixture constructor, and the test
  // body never runs.
  static std::string MakeHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qmdest-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return tmpl;
  }

  // Must stay declared before FEnvHome, which takes its c_str() during construction.
  std::string FHome;
  ScopedEnv FEnvHome;
  ScopedEnv FEnvXdg;
};

// ---- writing ----

TEST_F(DestinationString, MembersWriteTheirPartsInSetOrder) {
  // Each case pairs a setup on a fresh set with the expected AsString text. "{docs}" in the text
  // is replaced by Docs() before comparing.
  const struct {
    const char* Name;
    std::function<void(TQuillmarDestination&)> Setup;
    const char* Expected;
  } cases[] = {
      {"Nothing", [](auto&) {}, ""},
      {"ManagerDefault", [](auto& d) { d.Viewer().SetActive(true); }, "Viewer"},
      {"LogFileByMonth",
       [](auto& d) {
         auto& f = d.LogFile();
         f.SetActive(true);
         // "$(MyDocs)" expands to Docs(). The written Path joins the expanded folder and the file
         // name, giving "{docs}My Quillmar Files/Logs/MsgGen".
         f.SetFilePath("$(MyDocs)/My Quillmar Files/Logs");
         f.SetFileName("MsgGen");
         f.SetMaxSize(256);
         f.SetLogByDate(true);
         // This is written because it differs from the default yyyymmdd. Compare
         // DefaultDateFormatInAnyCaseIsOmitted, where a case-variant of the default is dropped.
         f.SetLogByDateFormat("yyyymm");
       },
       "File[Path={docs}My Quillmar Files/Logs/MsgGen;MaxSize=256;LogByDate=true;LogByDateFormat=yyyymm]"},
      {"ViewerAndLogFile",
       [](auto& d) {
         d.Viewer().SetActive(true);
         d.LogFile().SetActive(true);
         d.LogFile().SetFilePath("$(MyDocs)/My Quillmar Files/Logs");
         d.LogFile().SetFileName("MsgGen");
       },
       "Viewer,File[Path={docs}My Quillmar Files/Logs/MsgGen]"},
      {"RemoteLogFile",
       [](auto& d) {
         // Host and Port are written even though only the remote text was set. Here they are the
         // defaults localhost and 3434.
         d.TCP().SetActive(true);
         d.TCP().SetRemoteDestinationString("File[Path=$(Logs)/MsgGen.qlg]");
       },
       "TCP[Host=localhost;Port=3434;RemoteDestinationDetails=File[Path=$(Logs)/MsgGen.qlg]]"},
      {"EmptyRemoteIsOmitted",
       [](auto& d) {
         d.UDP().SetActive(true);
         // An empty remote text drops RemoteDestinationDetails entirely, while Compressed is still
         // written after Port.
         d.UDP().SetRemoteDestinationString("");
         d.UDP().SetCompressed(true);
       },
       "UDP[Host=localhost;Port=3435;Compressed=true]"},
      {"EmptyPath", [](auto& d) { d.LogFile().SetActive(true); d.LogFile().SetFileName("App"); }, "File[Path=/App]"},
      {"MaxPartsNeedsMaxSize",
       [](auto& d) { d.LogFile().SetActive(true); d.LogFile().SetFileName("a"); d.LogFile().SetMaxParts(5); },
       "File[Path=/a]"},
      {"MaxSizeThenMaxParts",
       [](auto& d) {
         d.LogFile().SetActive(true);
         d.LogFile().SetFilePath("/l/");
         d.LogFile().SetFileName("a");
         d.LogFile().SetMaxSize(10);
         // MaxParts is written only after a nonzero MaxSize. In MaxPartsNeedsMaxSize the same call
         // with MaxSize 0 leaves it out.
         d.LogFile().SetMaxParts(5);
         d.LogFile().SetCompressed(true);
       },
       "File[Path=/l/a;MaxSize=10;MaxParts=5;Compressed=true]"},
      {"DefaultDateFormatInAnyCaseIsOmitted",
       [](auto& d) {
         d.LogFile().SetActive(true);
         d.LogFile().SetFileName("a");
         d.LogFile().SetLogByDate(true);
         d.LogFile().SetLogByDateFormat("YyyyMmDd");
       },
       "File[Path=/a;LogByDate=true]"},
      {"DateFormatOnlyWithLogByDate",
       [](auto& d) { d.LogFile().SetActive(true); d.LogFile().SetFileName("a"); d.LogFile().SetLogByDateFormat("yy"); },
       "File[Path=/a]"},
      {"HttpWithoutProxy", [](auto& d) { d.HTTP().SetActive(true); d.HTTP().SetURL("http://h/in"); },
       "HTTP[URL=http://h/in;Alias=]"},
      {"HttpProxyWithoutCredentials",
       [](auto& d) {
         d.HTTP().SetActive(true);
         d.HTTP().SetURL("u");
         d.HTTP().SetAlias("a");
         d.HTTP().SetProxyServer("px");
         // With a ProxyServer set, ProxyPort is written even at 0, and the password follows.
         // Without a server, neither credential appears (see the next case).
         d.HTTP().SetProxyPassword("only-with-server");
       },
       "HTTP[URL=u;Alias=a;ProxyServer=px;ProxyPort=0;ProxyPassword=only-with-server]"},
      {"CredentialsNeedAProxyServer",
       [](auto& d) { d.HTTP().SetActive(true); d.HTTP().SetProxyUsername("n"); d.HTTP().SetProxyPassword("s"); },
       "HTTP[URL=;Alias=]"},
      {"EverythingInOrder",
       [](auto& d) {
         // Set first, yet written last. Members appear in the fixed order Viewer, UDP, Alias
         // whatever the setter order, and UDP with its default remote writes
         // RemoteDestinationDetails=Viewer.
         d.SetAdditional("Extra[x=1]");
         d.Alias().SetActive(true);
         d.Alias().SetName("Team");
         d.UDP().SetActive(true);
         d.Viewer().SetActive(true);
       },
       "Viewer,UDP[Host=localhost;Port=3435;RemoteDestinationDetails=Viewer],Alias[Name=Team],Extra[x=1]"},
      {"AdditionalAlone", [](auto& d) { d.SetAdditional("Anything"); }, "Anything"},
  };
  // SCOPED_TRACE tags each failure with the case name, because all cases share one test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQuillmarDestination d;
    c.Setup(d);
    EXPECT_EQ(d.AsString(), Expand(c.Expected));
    // The set is idle, so each setter must already have recomputed the code from the final text.
    EXPECT_EQ(d.DestinationCode(), ComputeDestinationCode(d.AsString()));
  }
}

// ---- path macros ----

TEST_F(DestinationString, FilePathMacrosExpand) {
  // A set variable and a guaranteed-unset one cover both branches of the $(%name%) macro.
  ScopedEnv set("QM_DEST_TEST_DIR", "/srv/logs");
  ScopedEnv unset("QM_DEST_TEST_UNSET", nullptr);
  const std::string exeDir = GetAppExeDir();
  // Without a non-empty executable folder, the $(AppExeDir) case could not tell expansion from
  // removal.
  ASSERT_FALSE(exeDir.empty());
  const struct {
    const char* Path;
    std::string Expected;
  } cases[] = {
      {"", "/"},
      {"/var/log", "/var/log/"},
      {"/var/log/", "/var/log/"},
      {"relative", "relative/"},
      {"$(MyDocs)", Docs()},
      {"$(mydocs)/Logs", Docs() + "Logs/"},
      {"$(MYDOCS)/Logs/", Docs() + "Logs/"},
      {"$(AppExeDir)/logs", exeDir + "logs/"},
      {"$(%QM_DEST_TEST_DIR%)/app", "/srv/logs/app/"},
      {"$(%QM_DEST_TEST_DIR%)", "/srv/logs/"},
      // An unset variable is empty, so the rest hangs off the root.
      {"$(%QM_DEST_TEST_UNSET%)/app", "/app/"},
      // Macros this library does not know are left for the dispatcher.
      {"$(Logs)/x", "$(Logs)/x/"},
      {"$(Logs)", "$(Logs)/"},
      {"/data/$(x)", "/data/$(x)/"},
      {"$(%)/x", "$(%)/x/"},
  };
  // Every result ends in exactly one '/'. The empty path becomes "/", and unknown macros pass
  // through with only the slash added.
  for (const auto& c : cases) {
    TLogFileDestination f;
    f.SetFilePath(c.Path);
    EXPECT_EQ(f.ExpandFilePath(), c.Expected) << c.Path;
  }
  TLogFileDestination unclosed;
  // An opening "$(" without its ')' cannot be expanded. It raises the FilePath error instead of
  // being passed through like an unknown macro.
  unclosed.SetFilePath("/a/$(MyDocs");
  EXPECT_EQ(ErrorOf([&] { unclosed.ExpandFilePath(); }),
            "Invalid File Destination -- missing or incorrect FilePath parameter");
}

// ---- reading ----

TEST_F(DestinationString, ReadingThenWritingGivesTheCanonicalText) {
  // Input is read, then written back. Option names match case-insensitively, and numbers accept
  // "$10" as hex 16 and "0x2" as 2. Text that fails to parse, or that overflows like 99999999999,
  // leaves the default 0 and is omitted. Booleans take -1, 1 or TRUE as true and 0 or "yes" as
  // false. A second TCP item and everything after it are kept verbatim.
  const struct {
    const char* Input;
    const char* Written;
  } cases[] = {
      {"", ""},
      {"Viewer", "Viewer"},
      {"Viewer,", "Viewer"},
      {"Viewer[ignored;options],viewer", "Viewer"},
      {"File[Path=/Logs/App]", "File[Path=/Logs/App]"},
      {"File[Path=App]", "File[Path=/App]"},
      {"FILE[path=/l/a;maxsize=$10;MaxParts=abc;LogByDate=TRUE;LogByDateFormat=yyyy;Compressed=-1]",
       "File[Path=/l/a;MaxSize=16;LogByDate=true;LogByDateFormat=yyyy;Compressed=true]"},
      {"File[Path=/l/a;MaxSize=1;MaxParts=0x2;LogByDate=yes;Compressed=0]", "File[Path=/l/a;MaxSize=1;MaxParts=2]"},
      {"File[Path=/l/a;MaxSize=99999999999]", "File[Path=/l/a]"},
      {"File[Path={docs}My Quillmar Files/Logs/MsgGen;MaxSize=256;LogByDate=true;LogByDateFormat=yyyymm]",
       "File[Path={docs}My Quillmar Files/Logs/MsgGen;MaxSize=256;LogByDate=true;LogByDateFormat=yyyymm]"},
      // Commas and balanced brackets inside a value survive.
      {"File[Path=/a,b[c]/x]", "File[Path=/a,b[c]/x]"},
      {"TCP[Host=localhost;Port=3434;RemoteDestinationDetails=File[Path=$(Logs)/MsgGen.qlg]]",
       "TCP[Host=localhost;Port=3434;RemoteDestinationDetails=File[Path=$(Logs)/MsgGen.qlg]]"},
      {"TCP[Host=r;RemoteDestinationDetails=Viewer,File[Path=/x;MaxSize=1],UDP[Host=z]]",
       "TCP[Host=r;Port=3434;RemoteDestinationDetails=Viewer,File[Path=/x;MaxSize=1],UDP[Host=z]]"},
      // An omitted remote text reads back as the default.
      {"UDP[Host=h;Port=3435]", "UDP[Host=h;Port=3435;RemoteDestinationDetails=Viewer]"},
      {" tcp [Host=h]", "TCP[Host=h;Port=3434;RemoteDestinationDetails=Viewer]"},
      {"TCP[Host=h;Port=1;port=2]", "TCP[Host=h;Port=1;RemoteDestinationDetails=Viewer]"},
      {"TCP[Host=h;Port=x;Compressed=True]", "TCP[Host=h;Port=0;RemoteDestinationDetails=Viewer;Compressed=true]"},
      {"Viewer,TCP[Host=a],TCP[Host=b]",
       "Viewer,TCP[Host=a;Port=3434;RemoteDestinationDetails=Viewer],TCP[Host=b]"},
      {"alias[Name=n],Alias[Name=m],\tALIAS []", "Alias[Name=n],Alias[Name=m],ALIAS[]"},
      {"HTTP[URL=http://h/p;Alias=a;ProxyServer=px;ProxyPort=8080;ProxyUsername=u;ProxyPassword=pw]",
       "HTTP[URL=http://h/p;Alias=a;ProxyServer=px;ProxyPort=8080;ProxyUsername=u;ProxyPassword=pw]"},
  };
  for (const auto& c : cases) {
    TQuillmarDestination d;
    // Input is expanded as well, so the "{docs}" case reads the real documents folder back
    // unchanged.
    d.SetAsString(Expand(c.Input));
    EXPECT_EQ(d.AsString(), Expand(c.Written)) << c.Input;
    EXPECT_EQ(d.DestinationCode(), ComputeDestinationCode(d.AsString())) << c.Input;
  }
}

TEST_F(DestinationString, ReadingFillsFieldsAndKeepsLaterItemsOfAKind) {
  TQuillmarDestination d;
  d.UDP().SetActive(true);
  d.SetAdditional("old");
  d.SetAsString("Viewer,File[Path=/Logs/App],TCP[Host=a],TCP[Host=b],File[Path=/x]");
  EXPECT_FALSE(d.UDP().Active());  // reading starts from a cleared set
  EXPECT_TRUE(d.Viewer().Active());
  // On reading, Path is split at the last '/'. The folder keeps its trailing slash and the rest
  // becomes FileName.
  EXPECT_EQ(d.LogFile().FilePath(), "/Logs/");
  EXPECT_EQ(d.LogFile().FileName(), "App");
  EXPECT_EQ(d.TCP().Host(), "a");
  // Only the first item of each kind fills a member. Later items of a kind already seen go to
  // Additional in their original order, joined by commas.
  EXPECT_EQ(d.Additional(), "TCP[Host=b],File[Path=/x]");
}

// An empty or '='-less option produces a message with nothing between "unknown" and "parameter",
// hence the double space.
TEST_F(DestinationString, ReadingErrorsNameTheKindAndOption) {
  const struct {
    const char* Input;
    const char* Error;
  } cases[] = {
      {"TCP", "Invalid TCP Destination Option -- unknown  parameter"},
      {"TCP[]", "Invalid TCP Destination Option -- unknown  parameter"},
      {"File[Path=x;]", "Invalid File Destination Option -- unknown  parameter"},
      {"File[Path=x;;MaxSize=1]", "Invalid File Destination Option -- unknown  parameter"},
      {"File[Path]", "Invalid File Destination Option -- unknown  parameter"},
      {"Alias[Name=a;b]", "Invalid Alias Destination Option -- unknown  parameter"},
      {"TCP[Host=h;Colour=red]", "Invalid TCP Destination Option -- unknown Colour parameter"},
      {"udp[host=h;Bogus=1]", "Invalid UDP Destination Option -- unknown Bogus parameter"},
      {"HTTP[URL=u;Proxy=1]", "Invalid HTTP Destination Option -- unknown Proxy parameter"},
      {"Alias[Nam=x]", "Invalid Alias Destination Option -- unknown Nam parameter"},
      {"File[Path=/a;LogByDate=1;Host=h]", "Invalid File Destination Option -- unknown Host parameter"},
      {"Viewer,,File[Path=x]", "Invalid Destination Type --  is not recognized"},
      {"Printer[Name=x]", "Invalid Destination Type -- Printer is not recognized"},
      {"File[Path=x]y", "Invalid Destination Type -- File]y is not recognized"},
      // The closing bracket is taken off before blanks are trimmed.
      {"TCP[Host=h] ", "Invalid Destination Type -- TCP] is not recognized"},
      {" ", "Invalid Destination Type --  is not recognized"},
      {"File[Path=$(MyDocs/x]", "Invalid File Destination -- missing or incorrect FilePath parameter"},
  };
  // Each case uses a fresh set, so a partial read from one case cannot affect the next.
  for (const auto& c : cases) {
    TQuillmarDestination d;
    EXPECT_EQ(ErrorOf([&] { d.SetAsString(c.Input); }), c.Error) << c.Input;
  }
}

TEST_F(DestinationString, FailedReadKeepsWhatWasReadAndRecomputes) {
  TQuillmarDestination d;
  EXPECT_THROW(d.SetAsString("Viewer,TCP[Host=a],Printer,UDP[Host=u]"), EQuillmarInvalidDestination);
  // Reading stopped at the unknown "Printer": items before it were kept, and UDP after it was
  // never read.
  EXPECT_EQ(d.AsString(), "Viewer,TCP[Host=a;Port=3434;RemoteDestinationDetails=Viewer]");
  EXPECT_FALSE(d.UDP().Active());
  // The code matches the kept text even though SetAsString threw.
  EXPECT_EQ(d.DestinationCode(), ComputeDestinationCode(d.AsString()));
  d.SetAdditional("X");  // idle again
  // Recomputing on this plain setter shows the failed read did not leave the update bracket open.
  EXPECT_EQ(d.DestinationCode(), ComputeDestinationCode(d.AsString()));
}

TEST_F(DestinationString, SemicolonInAValueDoesNotReadBack) {
  TQuillmarDestination d;
  d.Alias().SetActive(true);
  // The writer does not escape ';', so the text reads back as Name=a plus a bare option "b" with
  // no '=', which raises the empty-name error.
  d.Alias().SetName("a;b");
  TQuillmarDestination back;
  EXPECT_EQ(ErrorOf([&] { back.SetAsString(d.AsString()); }),
            "Invalid Alias Destination Option -- unknown  parameter");
}

}  // namespace
}  // namespace quillmar
