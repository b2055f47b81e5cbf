// The destination objects: defaults, the setter rule, Assign, the update
// bracket, Validate and the destination code.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/rtl/Component.h>

#include "Lookup3.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// Same contract as the fixture helper in the string tests, as a free function because these tests
// use no fixture.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EQuillmarInvalidDestination& e) {
    return e.what();
  }
  return "(no error)";
}

// ---- destination code ----

TEST(DestinationCode, HashLittleMatchesPublishedValues) {
  // Pins the hash to fixed outputs for two seeds and for empty input. A change in HashLittle then
  // shows up here before any destination code shifts.
  const std::string fourScore = "Four score and seven years ago";
  EXPECT_EQ(detail::HashLittle(fourScore.data(), fourScore.size(), 0), 0x17770551u);
  EXPECT_EQ(detail::HashLittle(fourScore.data(), fourScore.size(), 1), 0xCD628161u);
  EXPECT_EQ(detail::HashLittle("", 0, 0), 0xDEADBEEFu);
}

TEST(DestinationCode, HashesUtf16LittleEndianBytes) {
  // Empty text gives 0, not the seed-0 hash of empty input checked above, so an empty set always
  // has code 0.
  EXPECT_EQ(ComputeDestinationCode(""), 0);
  EXPECT_EQ(ComputeDestinationCode("Viewer"), 0x0BFEAB92);
  // Non-ASCII text hashes as its UTF-16 units, low byte first.
  const unsigned char eAcute[] = {0xE9, 0x00};
  // The expected value hashes the byte array with seed 0 and casts it to int32, the form
  // ComputeDestinationCode returns.
  EXPECT_EQ(ComputeDestinationCode("\xC3\xA9"),
            static_cast<std::int32_t>(detail::HashLittle(eAcute, sizeof eAcute, 0)));
  const unsigned char grin[] = {0x3D, 0xD8, 0x00, 0xDE};
  // A character that needs four UTF-8 bytes takes two UTF-16 units, so four bytes are hashed.
  EXPECT_EQ(ComputeDestinationCode("\xF0\x9F\x98\x80"),
            static_cast<std::int32_t>(detail::HashLittle(grin, sizeof grin, 0)));
}

// ---- defaults ----

TEST(Destination, NewSetHasInactiveMembersWithTheirDefaults) {
  TQuillmarDestination d;
  // Both arrays are walked in step by index, so their order and their length of 6 must match.
  const TBaseDestination* members[] = {&d.Viewer(), &d.LogFile(), &d.TCP(), &d.UDP(), &d.HTTP(), &d.Alias()};
  const char* words[] = {"Viewer", "File", "TCP", "UDP", "HTTP", "Alias"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(members[i]->Active()) << words[i];
    EXPECT_EQ(members[i]->DestName(), words[i]);
    // Members built inside a set report that set as owner, which is how their setters reach the
    // set's recomputation.
    EXPECT_EQ(members[i]->Owner(), &d);
  }
  EXPECT_EQ(d.LogFile().LogByDateFormat(), "yyyymmdd");
  EXPECT_EQ(d.LogFile().MaxSize(), 0);
  EXPECT_EQ(d.TCP().Host(), "localhost");
  EXPECT_EQ(d.TCP().Port(), 3434);
  EXPECT_EQ(d.TCP().RemoteDestinationString(), "Viewer");
  EXPECT_EQ(d.UDP().Port(), 3435);
  EXPECT_EQ(d.HTTP().ProxyPort(), 0);
  EXPECT_EQ(d.AsString(), "");
  // A new set starts with code 0, the value the empty text hashes to.
  EXPECT_EQ(d.DestinationCode(), 0);
}

TEST(Destination, ClearRestoresEveryDefault) {
  TQuillmarDestination d;
  d.SetAsString(
      "Viewer,File[Path=/l/a;MaxSize=1;MaxParts=2;LogByDate=1;LogByDateFormat=yy;Compressed=1],"
      "TCP[Host=t;Port=1;RemoteDestinationDetails=x;Compressed=1],UDP[Host=u;Port=2],"
      "HTTP[URL=w;Alias=a;ProxyServer=p;ProxyPort=3;ProxyUsername=n;ProxyPassword=s],Alias[Name=n],"
      "TCP[Host=again]");
  // This proves the reading filled Additional, so the Additional check after Clear tests a real
  // reset.
  ASSERT_EQ(d.Additional(), "TCP[Host=again]");
  d.Clear();
  TQuillmarDestination fresh;
  d.BeginUpdate();  // Clear bypasses Changed; the bracket makes the set write itself again
  d.EndUpdate();
  EXPECT_EQ(d.AsString(), "");
  EXPECT_EQ(d.Additional(), "");
  // Compared against a fresh set rather than a literal, so the test holds whatever the default
  // path is.
  EXPECT_EQ(d.LogFile().FilePath(), fresh.LogFile().FilePath());
  EXPECT_EQ(d.LogFile().LogByDateFormat(), "yyyymmdd");
  EXPECT_FALSE(d.LogFile().Compressed());
  EXPECT_EQ(d.TCP().Host(), "localhost");
  EXPECT_EQ(d.TCP().Port(), 3434);
  EXPECT_EQ(d.TCP().RemoteDestinationString(), "Viewer");
  EXPECT_EQ(d.UDP().Port(), 3435);
  EXPECT_EQ(d.HTTP().ProxyPassword(), "");
  EXPECT_EQ(d.Alias().Name(), "");
}

// ---- the setter rule ----

// Counts Changed calls of a member standing alone.
template <class Member>
struct Counting : Member {
  // With no owner, Changed goes only to this override, so Changes counts exactly the setters that
  // saw a difference.
  Counting() : Member(nullptr) {}
  int Changes = 0;
  void Changed() override { ++Changes; }
};

TEST(Destination, SettersCallChangedOnlyOnADifference) {
  Counting<TLogFileDestination> file;
  file.SetLogByDateFormat("yyyymmdd");  // the default: no change
  file.SetMaxSize(0);
  file.SetActive(false);
  EXPECT_EQ(file.Changes, 0);
  file.SetLogByDateFormat("YYYYMMDD");  // strings compare case-sensitively
  // Repeating the same value adds nothing, so the three changes are the format, MaxSize 5 and
  // Active.
  file.SetLogByDateFormat("YYYYMMDD");
  file.SetMaxSize(5);
  file.SetActive(true);
  EXPECT_EQ(file.Changes, 3);

  Counting<TUdpDestination> udp;
  udp.SetHost("localhost");
  udp.SetPort(3435);
  udp.SetRemoteDestinationString("Viewer");
  EXPECT_EQ(udp.Changes, 0);
  // Host also compares case-sensitively: "LOCALHOST" differs from the default, so it counts with
  // Compressed for 2.
  udp.SetHost("LOCALHOST");
  udp.SetCompressed(true);
  EXPECT_EQ(udp.Changes, 2);

  Counting<THttpDestination> http;
  // An empty password equals the default and counts nothing. Only the first "s" is a change.
  http.SetProxyPassword("");
  http.SetProxyPassword("s");
  http.SetProxyPassword("s");
  EXPECT_EQ(http.Changes, 1);
}

TEST(Destination, IdleSetRecomputesItsCodeOnEveryChange) {
  TQuillmarDestination d;
  d.Viewer().SetActive(true);
  // Recomputed straight after the setter, with no update bracket, because the set is idle.
  EXPECT_EQ(d.DestinationCode(), 0x0BFEAB92);
  d.TCP().SetActive(true);
  d.TCP().SetHost("h");
  EXPECT_EQ(d.DestinationCode(), ComputeDestinationCode("Viewer,TCP[Host=h;Port=3434;RemoteDestinationDetails=Viewer]"));
  d.SetAdditional("X[y=z]");
  EXPECT_EQ(d.DestinationCode(),
            ComputeDestinationCode("Viewer,TCP[Host=h;Port=3434;RemoteDestinationDetails=Viewer],X[y=z]"));
}

// ---- Assign ----

TEST(DestinationAssign, MemberCopiesActiveFromAnyMemberAndFieldsFromItsOwnKind) {
  TTcpDestination tcp;
  tcp.SetActive(true);
  tcp.SetHost("remote");
  tcp.SetPort(9);
  tcp.SetRemoteDestinationString("File[Path=/x]");
  tcp.SetCompressed(true);
  TUdpDestination udp;
  // Both are network members, so Assign copies their shared network fields across the TCP/UDP
  // difference, ports included.
  udp.Assign(&tcp);  // both are network members: every network field travels
  EXPECT_TRUE(udp.Active());
  EXPECT_EQ(udp.Host(), "remote");
  EXPECT_EQ(udp.Port(), 9);
  EXPECT_EQ(udp.RemoteDestinationString(), "File[Path=/x]");
  EXPECT_TRUE(udp.Compressed());

  TLogFileDestination file;
  file.SetActive(true);
  file.SetFileName("f");
  TTcpDestination other;
  // Across kinds only Active is copied. Host and Port keep the TCP defaults 3434 and localhost.
  other.Assign(&file);  // a different kind: only Active
  EXPECT_TRUE(other.Active());
  EXPECT_EQ(other.Host(), "localhost");
  EXPECT_EQ(other.Port(), 3434);

  TLogFileDestination target;
  TViewerDestination viewer;
  viewer.SetActive(true);
  target.Assign(&viewer);
  EXPECT_TRUE(target.Active());
  EXPECT_EQ(target.FileName(), "");
}

TEST(DestinationAssign, NonDestinationSourcesRaiseTheAssignmentError) {
  TAliasDestination alias;
  TComponent component;
  // A null source and a non-destination component both raise EConvertError, the same as a member
  // and a set assigned to each other.
  EXPECT_THROW(alias.Assign(&component), EConvertError);
  EXPECT_THROW(alias.Assign(nullptr), EConvertError);
  TQuillmarDestination set;
  EXPECT_THROW(set.Assign(&alias), EConvertError);
  EXPECT_THROW(alias.Assign(&set), EConvertError);
}

TEST(DestinationAssign, SetCopiesEveryMemberAndAdditionalIntoItsOwnMembers) {
  TQuillmarDestination source;
  source.SetAsString("Viewer,File[Path=/l/app;MaxSize=9],UDP[Host=u],HTTP[URL=w;ProxyPassword=p],"
                     "Alias[Name=n],TCP[Host=a],UDP[Host=second]");
  TQuillmarDestination target;
  // The source has no TCP item, so Assign must switch this member off; an inactive member cannot
  // be left as it was.
  target.TCP().SetActive(true);  // not active in the source: switched off
  TTcpDestination* ownTcp = &target.TCP();
  target.Assign(&source);
  // Assign copies into the existing member objects rather than replacing them, so references held
  // by callers stay valid.
  EXPECT_EQ(&target.TCP(), ownTcp);
  EXPECT_EQ(target.AsString(), source.AsString());
  EXPECT_EQ(target.Additional(), "UDP[Host=second]");
  EXPECT_EQ(target.DestinationCode(), source.DestinationCode());

  TQuillmarDestination viaSetter;
  // All fields are copied, password included. The written text drops the credentials because no
  // ProxyServer is set.
  viaSetter.SetHTTP(source.HTTP());
  EXPECT_EQ(viaSetter.HTTP().ProxyPassword(), "p");
  EXPECT_EQ(viaSetter.AsString(), "HTTP[URL=w;Alias=]");
}

TEST(DestinationAssign, SetStaysIdleWhenWritingTheResultFails) {
  TQuillmarDestination source;
  // The source's bracket is left open, so it never writes its bad path and raises nothing until
  // copied.
  source.BeginUpdate();
  source.LogFile().SetActive(true);
  source.LogFile().SetFilePath("$(MyDocs");
  TQuillmarDestination target;
  EXPECT_EQ(ErrorOf([&] { target.Assign(&source); }),
            "Invalid File Destination -- missing or incorrect FilePath parameter");
  // Fields were copied before the write failed, so the bad path stays in the target.
  EXPECT_EQ(target.LogFile().FilePath(), "$(MyDocs");
  // The bracket was closed: the next change recomputes at once.
  target.LogFile().SetActive(false);
  // Deactivating the file member removes the bad path from the written text, so this change
  // recomputes without raising.
  target.Viewer().SetActive(true);
  EXPECT_EQ(target.DestinationCode(), 0x0BFEAB92);
}

// ---- update bracket and Clear ----

TEST(DestinationUpdate, OutermostEndUpdateRecomputesOnce) {
  TQuillmarDestination d;
  // Brackets nest by count. Only the EndUpdate that returns the count to zero recomputes, and it
  // does so once.
  d.BeginUpdate();
  d.BeginUpdate();
  d.Viewer().SetActive(true);
  d.SetAdditional("X");
  EXPECT_EQ(d.DestinationCode(), 0);
  d.EndUpdate();
  // Still inside the outer bracket, so the code stays at 0.
  EXPECT_EQ(d.DestinationCode(), 0);
  d.EndUpdate();
  EXPECT_EQ(d.DestinationCode(), ComputeDestinationCode("Viewer,X"));
}

TEST(DestinationUpdate, ClearKeepsTheCodeUntilTheNextRecomputation) {
  TQuillmarDestination d;
  d.SetAsString("Viewer");
  d.Clear();
  EXPECT_EQ(d.AsString(), "");
  // Clear empties the text but keeps the old Viewer code until something recomputes.
  EXPECT_EQ(d.DestinationCode(), 0x0BFEAB92);
  d.BeginUpdate();
  d.EndUpdate();
  EXPECT_EQ(d.DestinationCode(), 0);
}

TEST(DestinationUpdate, UnbalancedEndUpdateLeavesTheSetIdle) {
  TQuillmarDestination d;
  // An unmatched EndUpdate does not leave the set counting as updating, so the next setter still
  // recomputes.
  d.EndUpdate();
  d.Viewer().SetActive(true);
  EXPECT_EQ(d.DestinationCode(), 0x0BFEAB92);
}

TEST(DestinationUpdate, BadFilePathRaisesFromTheSetterOfAnIdleSetAndIsKept) {
  TQuillmarDestination d;
  d.LogFile().SetActive(true);
  d.LogFile().SetFileName("x");
  const std::int32_t before = d.DestinationCode();
  // On an idle set the setter itself raises, because it writes the text at once. The new path is
  // already stored.
  EXPECT_EQ(ErrorOf([&] { d.LogFile().SetFilePath("$(MyDocs"); }),
            "Invalid File Destination -- missing or incorrect FilePath parameter");
  EXPECT_EQ(d.LogFile().FilePath(), "$(MyDocs");
  // The failed write left the earlier code in place.
  EXPECT_EQ(d.DestinationCode(), before);
  // Every further change raises too, until the path is mended.
  EXPECT_THROW(d.Viewer().SetActive(true), EQuillmarInvalidDestination);
  // Once the path expands again the write succeeds. The code then covers both the Viewer change
  // that raised and the new path.
  d.LogFile().SetFilePath("/logs");
  EXPECT_EQ(d.DestinationCode(), ComputeDestinationCode("Viewer,File[Path=/logs/x]"));
}

// ---- Validate ----

TEST(DestinationValidate, ActiveMembersWithoutRequiredValuesRaise) {
  // Validate checks only active members for their required values. It raises on the first failure
  // in member order, so TCP is reported before Alias.
  const struct {
    const char* Name;
    std::function<void(TQuillmarDestination&)> Setup;
    const char* Error;
  } cases[] = {
      {"FileName", [](auto& d) { d.LogFile().SetActive(true); },
       "Invalid File Destination -- missing or incorrect FileName parameter"},
      {"TcpHost", [](auto& d) { d.TCP().SetActive(true); d.TCP().SetHost(""); },
       "Invalid TCP Destination -- missing or incorrect Host parameter"},
      {"UdpHost", [](auto& d) { d.UDP().SetActive(true); d.UDP().SetHost(""); },
       "Invalid UDP Destination -- missing or incorrect Host parameter"},
      {"HttpUrl", [](auto& d) { d.HTTP().SetActive(true); d.HTTP().SetProxyServer("p"); },
       "Invalid HTTP Destination -- missing or incorrect URL parameter"},
      {"HttpProxyPort", [](auto& d) { d.HTTP().SetActive(true); d.HTTP().SetURL("u"); d.HTTP().SetProxyServer("p"); },
       "Invalid HTTP Destination -- missing or incorrect ProxyPort parameter"},
      {"AliasName", [](auto& d) { d.Alias().SetActive(true); },
       "Invalid Alias Destination -- missing or incorrect Name parameter"},
      {"FirstFailureInMemberOrder",
       [](auto& d) { d.Alias().SetActive(true); d.TCP().SetActive(true); d.TCP().SetHost(""); },
       "Invalid TCP Destination -- missing or incorrect Host parameter"},
      {"InactiveMembersPass",
       [](auto& d) { d.Viewer().SetActive(true); d.TCP().SetHost(""); d.LogFile().SetFilePath("$(x"); },
       "(no error)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQuillmarDestination d;
    c.Setup(d);
    EXPECT_EQ(ErrorOf([&] { d.Validate(); }), c.Error);
  }
}

TEST(DestinationValidate, EmptyHttpAliasBecomesDefaultWithoutChangingTheCode) {
  TQuillmarDestination d;
  d.HTTP().SetActive(true);
  d.HTTP().SetURL("http://h/in");
  EXPECT_EQ(d.AsString(), "HTTP[URL=http://h/in;Alias=]");
  const std::int32_t code = d.DestinationCode();
  // Validate fills the empty HTTP alias and rewrites the text, but leaves the code computed before
  // the fill.
  d.Validate();
  EXPECT_EQ(d.HTTP().Alias(), "Default");
  EXPECT_EQ(d.AsString(), "HTTP[URL=http://h/in;Alias=Default]");
  EXPECT_EQ(d.DestinationCode(), code);
}

// ---- the password ----

TEST(DestinationDisplay, PasswordsAreHiddenWhereverTheyStand) {
  TQuillmarDestination d;
  d.SetAsString("HTTP[URL=u;Alias=a;ProxyServer=p;ProxyPort=8080;ProxyUsername=ann;ProxyPassword=s3cret],"
                "TCP[Host=h;RemoteDestinationDetails=HTTP[URL=v;ProxyPassword=inner[1];ProxyPort=1]],"
                "HTTP[URL=x;proxypassword=again]");
  EXPECT_EQ(d.HTTP().ProxyPassword(), "s3cret");
  // The password is masked as *** in the member, the nested remote text and Additional alike, even
  // with brackets in its value or a lower-case option name. Items follow member order, with
  // Additional last.
  EXPECT_EQ(d.AsDisplayString(),
            "TCP[Host=h;Port=3434;RemoteDestinationDetails=HTTP[URL=v;ProxyPassword=***;ProxyPort=1]],"
            "HTTP[URL=u;Alias=a;ProxyServer=p;ProxyPort=8080;ProxyUsername=ann;ProxyPassword=***],"
            "HTTP[URL=x;proxypassword=***]");
  // Only the display text is masked; AsString keeps the real password.
  EXPECT_NE(d.AsString().find("s3cret"), std::string::npos);  // the dispatcher still needs it
}

TEST(DestinationDisplay, UnknownKindErrorDoesNotShowAPassword) {
  TQuillmarDestination d;
  // An unrecognized kind echoes its text in the error, with any password value masked the same way
  // as in the display string.
  EXPECT_EQ(ErrorOf([&] { d.SetAsString("HTTP]URL=u;ProxyPassword=s3cret"); }),
            "Invalid Destination Type -- HTTP]URL=u;ProxyPassword=*** is not recognized");
}

}  // namespace
}  // namespace quillmar
