/*
 * Tests TQMEventLog, a writer that registers its event source on its first write, writes entries,
 * and deregisters on destruction only if it ever registered. Most tests install a TRecordingSink
 * through SetEventLogSink. The sink records registrations, entries and deregistrations, and can
 * refuse registrations or writes. The SystemEventLog tests clear the sink to reach the real system
 * log, and also check the helpers that map entry types to syslog priorities and format syslog
 * text.
 */
#include <quillmar/QuillmarPlatform.h>

#include "platform/Platform.h"
#include "support/RecordingEventLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillmar {
namespace {

using test::TRecordingSink;

class EventLogTest : public ::testing::Test {
 protected:
  // Each test gets a fresh recording sink, and TearDown clears the global sink so no later test
  // writes into this one.
  void SetUp() override { SetEventLogSink(FSink); }
  void TearDown() override { SetEventLogSink(nullptr); }
  std::shared_ptr<TRecordingSink> FSink = std::make_shared<TRecordingSink>();
};

// Writes one entry and returns the text of the EQMEventLogException it raises, or a marker string
// when nothing is raised, so tests compare the failure message directly.
std::string RaisedText(TQMEventLog& Log) {
  try {
    Log.WriteEntry("text", etInfo, 1, 0);
  } catch (const EQMEventLogException& e) {
    EXPECT_STREQ(e.ClassName(), "EQMEventLogException");
    return e.what();
  }
  return "(nothing raised)";
}

TEST_F(EventLogTest, EmptySourceNameIsRefusedBeforeTheLogIsAsked) {
  // An empty name fails at the first write without asking the sink to register, and the handle
  // stays 0.
  TQMEventLog log("");
  EXPECT_EQ(RaisedText(log), "Event log source name not specified");
  EXPECT_TRUE(FSink->Registered.empty());
  EXPECT_EQ(log.Handle(), 0u);
}

TEST_F(EventLogTest, RefusedSourceRaisesAndIsTriedAgainOnTheNextWrite) {
  {
    TQMEventLog log("Demo:Orders");
    // A refused registration makes the write raise, leaving the handle 0 and nothing written.
    FSink->AcceptRegistration = false;
    EXPECT_EQ(RaisedText(log), "Could not register event source");
    EXPECT_EQ(log.Handle(), 0u);
    EXPECT_TRUE(FSink->Entries.empty());

    FSink->AcceptRegistration = true;
    // Registration is tried again on this write, so the sink sees two attempts: the refused one
    // and this accepted one.
    EXPECT_TRUE(log.WriteEntry("now", etWarning, 2, 3));
    EXPECT_NE(log.Handle(), 0u);
    EXPECT_EQ(FSink->Registered.size(), 2u);
  }
  // Leaving the scope destroys the writer, which deregisters its source once.
  EXPECT_EQ(FSink->Deregistered, std::vector<std::string>{"Demo:Orders"});
}

TEST_F(EventLogTest, EntriesCarryTheirFieldsAndRegisterOnce) {
  {
    TQMEventLog log("Demo");
    EXPECT_EQ(log.SourceName(), "Demo");
    EXPECT_STREQ(log.ClassName(), "TQMEventLog");
    EXPECT_TRUE(log.WriteEntry("started", etInfo, 0, 0));
    // The largest 32-bit event ID and 16-bit category, and the CR LF inside the text, reach the
    // sink unchanged.
    EXPECT_TRUE(log.WriteEntry("disk low\r\nline 2", etWarning, 4294967295u, 65535));
    FSink->AcceptWrite = false;
    // A refused write returns false instead of raising, yet the sink still records it, so three
    // entries are expected.
    EXPECT_FALSE(log.WriteEntry("failed", etError, 7, 1));
  }
  ASSERT_EQ(FSink->Entries.size(), 3u);
  const test::TEventEntry& w = FSink->Entries[1];
  EXPECT_EQ(w.Source, "Demo");
  EXPECT_EQ(w.Msg, "disk low\r\nline 2");
  EXPECT_EQ(w.Type, etWarning);
  EXPECT_EQ(w.EventID, 4294967295u);
  EXPECT_EQ(w.Category, 65535);
  EXPECT_EQ(FSink->Entries[0].Type, etInfo);
  EXPECT_EQ(FSink->Entries[2].Type, etError);
  EXPECT_EQ(FSink->Registered, std::vector<std::string>{"Demo"});
  EXPECT_EQ(FSink->Deregistered, std::vector<std::string>{"Demo"});
}

TEST_F(EventLogTest, WriterNeverRegisteredIsNotDeregistered) {
  { TQMEventLog log("Idle"); }
  EXPECT_TRUE(FSink->Deregistered.empty());
}

TEST_F(EventLogTest, WriterKeepsTheSinkItRegisteredWith) {
  TQMEventLog log("Demo");
  log.WriteEntry("first", etInfo, 1, 0);
  auto other = std::make_shared<TRecordingSink>();
  // The writer keeps the sink it registered with, so the second entry still lands in FSink after
  // the global sink is replaced.
  SetEventLogSink(other);
  log.WriteEntry("second", etInfo, 2, 0);
  EXPECT_EQ(FSink->Entries.size(), 2u);
  EXPECT_TRUE(other->Entries.empty());
}

// Four threads of 50 writes give 200 entries, but the source is registered once, although every
// thread starts before registration.
TEST_F(EventLogTest, ConcurrentWritersRegisterOnce) {
  TQMEventLog log("Threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 50; ++i) log.WriteEntry("x", etInfo, static_cast<std::uint32_t>(t), 0);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(FSink->Registered.size(), 1u);
  EXPECT_EQ(FSink->Entries.size(), 200u);
}

TEST(SystemEventLog, PrioritiesAndSyslogText) {
  // Entry types map to the standard syslog priorities: info 6, warning 4, error 3.
  EXPECT_EQ(detail::SystemLogPriority(etInfo), 6);
  EXPECT_EQ(detail::SystemLogPriority(etWarning), 4);
  EXPECT_EQ(detail::SystemLogPriority(etError), 3);
  // The event ID and category go in a bracketed prefix, and the percent sign is kept literally.
  EXPECT_EQ(detail::SyslogText("100% done", 4294967295u, 65535),
            "[event 4294967295, category 65535] 100% done");
}

TEST(SystemEventLog, ControlCharactersInSourceNameAreRefused) {
  // With no sink the real system log is used, and a newline in the source name is refused at
  // registration.
  SetEventLogSink(nullptr);
  TQMEventLog log("Demo\nforged");
  EXPECT_EQ(RaisedText(log), "Could not register event source");
}

TEST(SystemEventLog, WritesThroughTheRealSystemLog) {
  SetEventLogSink(nullptr);
  const char* where = detail::SystemEventLogName();
  // Skips when no system log is found; otherwise it records the log's name in the test report.
  if (where == nullptr) GTEST_SKIP() << "no system log on this machine";
  ::testing::Test::RecordProperty("system_log", where);
  TQMEventLog log("QuillmarPlatformTest");
  EXPECT_TRUE(log.WriteEntry("Quillmar test entry, 100% harmless", etWarning, 4242, 7)) << where;
  EXPECT_NE(log.Handle(), 0u);
}

}  // namespace
}  // namespace quillmar
