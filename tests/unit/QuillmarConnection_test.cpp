// Registration bookkeeping of a connection, seen through what its transport
// is handed.
#include <quillmar/QuillmarConnection.h>
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>

#include "support/RecordingConnection.h"
#include "support/WiredLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>
#include <stdexcept>

namespace quillmar {
namespace {

using test::TRecordingConnection;
using test::TTranscript;

using test::TTestLogger;
using Wired = test::TWiredLogger;

// Turns on the destination's log file with path /tmp/ and the given name, which appears as
// File[Path=/tmp/<Name>] in the registration text.
void UseFile(TQuillmarDestination& Destination, std::string_view Name) {
  Destination.LogFile().SetActive(true);
  Destination.LogFile().SetFilePath("/tmp/");
  Destination.LogFile().SetFileName(Name);
}

TEST(ConnectionRegistration, RegistersBeforeTheFirstMessageOnly) {
  Wired w;
  w.Logger.SetCategory("Orders");
  // SendText returns the transport's reply, 1 here. Only the first send is preceded by a
  // registration, so two texts make three messages.
  EXPECT_EQ(w.Logger.SendText("one"), 1);
  EXPECT_EQ(w.Logger.SendText("two"), 1);

  const auto msgs = w.Messages();
  ASSERT_EQ(msgs.size(), 3u);
  const TQuillmarMessage& reg = msgs[0];
  EXPECT_EQ(reg.MsgType(), qmmRegisterDestination);
  EXPECT_EQ(reg.MsgContent(), qmmText);
  EXPECT_EQ(reg.MsgText(), "Viewer");
  EXPECT_EQ(reg.Category(), "Orders");
  EXPECT_EQ(reg.AppName(), QuillmarManager->AppName());
  EXPECT_EQ(reg.ComputerName(), QuillmarManager->ComputerName());
  EXPECT_EQ(reg.ProcessID(), QuillmarManager->ProcessID());
  // The registration has a zero timestamp and an empty thread name. Its DispatchID must be an
  // upper-case version-4 UUID, and every later message carries it too.
  EXPECT_EQ(reg.TimeStamp(), TTimeStamp{});
  EXPECT_EQ(reg.ThreadName(), "");
  EXPECT_TRUE(std::regex_match(
      reg.DispatchID(),
      std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << reg.DispatchID();

  EXPECT_THAT(msgs[1].MsgText(), "one");
  EXPECT_EQ(msgs[1].DispatchID(), reg.DispatchID());
  EXPECT_THAT(msgs[2].MsgText(), "two");
  EXPECT_EQ(msgs[2].DispatchID(), reg.DispatchID());
}

TEST(ConnectionRegistration, DestinationChangeWithdrawsThenRegistersANewID) {
  Wired w;
  w.Logger.SetCategory("Orders");
  TQuillmarDestination destination;
  destination.Viewer().SetActive(true);
  w.Logger.SetDestination(&destination);
  w.Logger.SendText("before");
  const std::string oldID = w.Messages()[0].DispatchID();
  // Clearing the transcript leaves only what the destination change causes.
  w.Transcript->Clear();

  // The change to the destination's content is picked up at the next send, without calling
  // SetDestination again.
  UseFile(destination, "App");
  w.Logger.SendText("after");

  const auto msgs = w.Messages();
  ASSERT_EQ(msgs.size(), 3u);
  // The old ID is withdrawn first, with empty text but the logger's category; then a new ID is
  // registered with the new destination string.
  EXPECT_EQ(msgs[0].MsgType(), qmmUnregisterDestination);
  EXPECT_EQ(msgs[0].DispatchID(), oldID);
  EXPECT_EQ(msgs[0].MsgText(), "");
  EXPECT_EQ(msgs[0].Category(), "Orders");
  EXPECT_EQ(msgs[1].MsgType(), qmmRegisterDestination);
  EXPECT_NE(msgs[1].DispatchID(), oldID);
  EXPECT_EQ(msgs[1].MsgText(), "Viewer,File[Path=/tmp/App]");
  EXPECT_EQ(msgs[2].MsgText(), "after");
  EXPECT_EQ(msgs[2].DispatchID(), msgs[1].DispatchID());
}

TEST(ConnectionRegistration, SameStringInANewDestinationKeepsTheRegistration) {
  Wired w;
  TQuillmarDestination first, second;
  UseFile(first, "App");
  UseFile(second, "App");
  w.Logger.SetDestination(&first);
  w.Logger.SendText("one");
  // The second destination is a different object but renders to the same string, so no withdrawal
  // or new registration follows: the messages are reg, one, two.
  w.Logger.SetDestination(&second);
  w.Logger.SendText("two");

  const auto msgs = w.Messages();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[2].MsgText(), "two");
  EXPECT_EQ(msgs[2].DispatchID(), msgs[0].DispatchID());
}

TEST(ConnectionRegistration, TwoLoggersOnOneConnectionGetTwoRegistrations) {
  auto connection = std::make_unique<TRecordingConnection>();
  auto transcript = connection->Transcript();
  // Both loggers share the manager's connection, yet each registers its own DispatchID before its
  // first text, giving reg, text, reg, text.
  QuillmarManager->UseConnection(std::move(connection));
  TTestLogger a, b;
  a.SendText("a");
  b.SendText("b");

  const auto msgs = transcript->Messages();
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(msgs[0].MsgType(), qmmRegisterDestination);
  EXPECT_EQ(msgs[2].MsgType(), qmmRegisterDestination);
  EXPECT_EQ(msgs[0].MsgText(), "Viewer");
  EXPECT_EQ(msgs[2].MsgText(), "Viewer");
  EXPECT_NE(msgs[0].DispatchID(), msgs[2].DispatchID());
  EXPECT_EQ(msgs[1].DispatchID(), msgs[0].DispatchID());
  EXPECT_EQ(msgs[3].DispatchID(), msgs[2].DispatchID());
}

TEST(ConnectionRegistration, ADispatchIDIsKeptThroughTheNextDayAndReplacedTheDayAfter) {
  Wired w;
  double today = 45000.0;  // a Monday
  // The injected today function lets the test step the date through 45000, 45001 and 45002.
  w.Connection->SetTodayFunc([&today] { return TDateTime(today); });

  w.Logger.SendText("Monday");
  today += 1;
  w.Logger.SendText("Tuesday");
  today += 1;
  w.Logger.SendText("Wednesday");

  const auto msgs = w.Messages();
  ASSERT_EQ(msgs.size(), 5u);
  EXPECT_EQ(msgs[0].MsgType(), qmmRegisterDestination);
  EXPECT_EQ(msgs[1].MsgText(), "Monday");
  EXPECT_EQ(msgs[2].MsgText(), "Tuesday");
  // On 45001 the ID is still used, with no new registration.
  EXPECT_EQ(msgs[2].DispatchID(), msgs[0].DispatchID());
  // The old one is not withdrawn: a new day is not a new destination.
  EXPECT_EQ(msgs[3].MsgType(), qmmRegisterDestination);
  // Two days on, a new ID is registered before Wednesday's text, making five messages in all.
  EXPECT_NE(msgs[3].DispatchID(), msgs[0].DispatchID());
  EXPECT_EQ(msgs[4].MsgText(), "Wednesday");
  EXPECT_EQ(msgs[4].DispatchID(), msgs[3].DispatchID());
}

TEST(ConnectionRegistration, DestroyingWithdrawsEveryRegisteredIDAndNoOther) {
  Wired w;
  // Registrations of the alias are refused, so its DispatchID stays unregistered.
  w.Connection->SetReply([](const TQuillmarMessage& m) {
    // A reply of 0 refuses only registrations whose text starts with Alias; every other message is
    // accepted with 1.
    return m.MsgType() == qmmRegisterDestination && m.MsgText().starts_with("Alias") ? 0 : 1;
  });
  TQuillmarDestination destination;
  destination.Viewer().SetActive(true);
  w.Logger.SetDestination(&destination);
  w.Logger.SendText("viewer");  // registers ID1
  destination.Viewer().SetActive(false);
  UseFile(destination, "App");
  w.Logger.SendText("file");  // withdraws ID1, registers ID2
  destination.LogFile().SetActive(false);
  destination.Alias().SetActive(true);
  destination.Alias().SetName("Ops");
  EXPECT_EQ(w.Logger.SendText("alias"), 0);  // withdraws ID2, ID3 refused
  EXPECT_FALSE(w.Logger.Enabled());

  // The seven messages are: register ID1, viewer, withdraw ID1, register ID2, file, withdraw ID2,
  // and the refused registration of ID3.
  auto msgs = w.Messages();
  ASSERT_EQ(msgs.size(), 7u);
  const std::string id1 = msgs[0].DispatchID();
  const std::string id2 = msgs[3].DispatchID();
  const std::string id3 = msgs[6].DispatchID();
  EXPECT_EQ(msgs[6].MsgType(), qmmRegisterDestination);
  w.Transcript->Clear();

  w.Logger.UseQuillmarManagerConnection();  // destroys the own connection

  // Destruction withdraws ID1 and ID2, each with an empty category, and never ID3, whose
  // registration was refused.
  msgs = w.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].MsgType(), qmmUnregisterDestination);
  EXPECT_EQ(msgs[0].DispatchID(), id1);  // withdrawn a second time
  EXPECT_EQ(msgs[0].Category(), "");
  EXPECT_EQ(msgs[1].MsgType(), qmmUnregisterDestination);
  EXPECT_EQ(msgs[1].DispatchID(), id2);
  EXPECT_NE(id3, id2);
}

TEST(ConnectionRegistration, ARefusedRegistrationIsTriedAgainWithTheSameID) {
  Wired w;
  int registrations = 0;
  w.Connection->SetReply([&registrations](const TQuillmarMessage& m) {
    // The counter lives outside the lambda, so only the first registration is refused and later
    // ones pass.
    return m.MsgType() == qmmRegisterDestination && ++registrations == 1 ? 0 : 1;
  });
  // The refused registration drops the text and disables the logger. After SetEnabled(true), the
  // next send registers again with the same ID, so lost never appears.
  EXPECT_EQ(w.Logger.SendText("lost"), 0);
  EXPECT_FALSE(w.Logger.Enabled());
  w.Logger.SetEnabled(true);
  EXPECT_EQ(w.Logger.SendText("found"), 1);

  const auto msgs = w.Messages();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].MsgType(), qmmRegisterDestination);
  EXPECT_EQ(msgs[1].MsgType(), qmmRegisterDestination);
  EXPECT_EQ(msgs[1].DispatchID(), msgs[0].DispatchID());
  EXPECT_EQ(msgs[2].MsgText(), "found");
}

TEST(ConnectionRegistration, ADestinationWhoseCodeIsMinusOneIsStillRegistered) {
  // -1 is also what "not registered yet" used to be recorded as.
  TQuillmarDestination alias;
  alias.Alias().SetActive(true);
  alias.Alias().SetName("EF22of");
  // The second send reuses the ID without registering again, even though the destination code is
  // -1.
  ASSERT_EQ(alias.DestinationCode(), -1);
  Wired w;
  w.Logger.SetDestination(&alias);
  w.Logger.SendText("x");
  w.Logger.SendText("y");

  const auto msgs = w.Messages();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].MsgType(), qmmRegisterDestination);
  EXPECT_EQ(msgs[0].MsgText(), "Alias[Name=EF22of]");
  EXPECT_EQ(msgs[2].DispatchID(), msgs[0].DispatchID());
}

TEST(ConnectionFailures, NoDispatcherGivesZeroAndSendsNothing) {
  Wired w;
  // With no dispatcher nothing is sent, not even a registration, and the logger switches off.
  w.Connection->SetDispatcherPresent(false);
  EXPECT_EQ(w.Logger.SendText("x"), 0);
  EXPECT_FALSE(w.Logger.Enabled());
  EXPECT_TRUE(w.Messages().empty());
}

TEST(ConnectionFailures, ATransportExceptionIsAReplyOfZero) {
  // An exception thrown while sending either the registration or the text becomes a reply of 0 and
  // disables the logger, instead of escaping SendText.
  for (const std::int32_t failing : {qmmRegisterDestination, qmmInfo}) {
    Wired w;
    w.Connection->SetReply([failing](const TQuillmarMessage& m) -> std::int32_t {
      if (m.MsgType() == failing) throw std::runtime_error("link lost");
      return 1;
    });
    EXPECT_EQ(w.Logger.SendText("x"), 0) << failing;
    EXPECT_FALSE(w.Logger.Enabled()) << failing;
  }
}

TEST(ConnectionFailures, ARepliedValueOf256CountsAsAccepted) {
  Wired w;
  // A nonzero reply counts as accepted, so 256 is returned as is and the logger stays on.
  w.Connection->SetReply([](const TQuillmarMessage&) { return 256; });
  EXPECT_EQ(w.Logger.SendText("x"), 256);
  EXPECT_TRUE(w.Logger.Enabled());
}

TEST(ConnectionFailures, AnInvalidDestinationRaisesReleasesTheLockAndKeepsTheLoggerOn) {
  Wired w;
  TQuillmarDestination broken;
  broken.LogFile().SetActive(true);  // no FileName
  w.Logger.SetDestination(&broken);
  // The invalid destination raises before anything is sent, and the logger stays enabled.
  EXPECT_THROW(w.Logger.SendText("x"), EQuillmarInvalidDestination);
  EXPECT_TRUE(w.Logger.Enabled());
  EXPECT_TRUE(w.Messages().empty());

  // Another thread gets through the same connection: the lock was released.
  broken.LogFile().SetFileName("App");
  // With the file name now set, this send from another thread is accepted; a held lock would block
  // it until the ten-second wait timed out.
  auto other = std::async(std::launch::async, [&w] { return w.Logger.SendText("y"); });
  ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(other.get(), 1);
}

}  // namespace
}  // namespace quillmar
