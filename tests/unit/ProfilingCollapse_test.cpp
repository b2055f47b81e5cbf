// The bad day of the profiling objects: a logger destroyed while a tracer
// or timer uses it or while it stands on the logger stack, and exceptions
// raised while a tracer enters or leaves. Nothing may reach the destroyed
// logger (AddressSanitizer proves that in its build); the errors go to the
// global logger.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quillmar/QuillmarProfiling.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ProfilingFixture.h"

namespace quillmar {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

const std::string kCollapsed(kTracingCollapsed);

std::vector<std::pair<std::string, std::string>> ClassesAndTexts(
    const std::vector<TQuillmarMessage>& Reports) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& m : Reports) out.emplace_back(m.TypeName(), m.MsgText());
  return out;
}

class ProfilingCollapse : public test::ProfilingFixture {};

TEST_F(ProfilingCollapse, ALoggerDestroyedUnderATracerIsNeverCalledAgain) {
  struct Case {
    const char* Name;
    bool Nested;  // a second tracer of the same logger was entered and left first
  };
  const Case kCases[] = {{"one tracer", false}, {"after a nested tracer ended", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const auto reportsBefore = Reports().size();
    auto doomed = std::make_unique<test::TWiredLogger>();
    auto transcript = doomed->Transcript;
    auto trace = doomed->Logger.TraceMethod("Work", tmoTiming);
    TQuillmarMethodTracer* tracer = trace.Tracer();
    if (c.Nested) {
      // Its release takes its own entry off; the outer entry must still be
      // watched.
      auto inner = doomed->Logger.TraceMethod("Inner");
    }
    doomed.reset();
    EXPECT_EQ(tracer->Logger(), nullptr);
    EXPECT_EQ(LoggerStack().Count(), StackDepth() + 1);
    EXPECT_EQ(LoggerStack().Peek(), nullptr) << "an emptied entry, not the dead logger";
    const auto sentBefore = transcript->Messages().size();
    trace.Release();

    EXPECT_EQ(transcript->Messages().size(), sentBefore);
    EXPECT_EQ(tracer->State(), psAvailable);
    const auto all = Reports();
    const std::vector<TQuillmarMessage> reports(
        all.begin() + static_cast<std::ptrdiff_t>(reportsBefore), all.end());
    EXPECT_THAT(
        ClassesAndTexts(reports),
        ElementsAre(
            Pair("EQuillmarStackException", kCollapsed + " (TQuillmarStack.FreeNotify)"),
            Pair("EQuillmarProfilingException", kCollapsed + " (TQuillmarMethodTracer.Leave)")));
  }
}

// A silent trace holds nothing but its stack entry; its release must take
// off exactly that entry without reaching the dead logger.
TEST_F(ProfilingCollapse, ALoggerDestroyedUnderASilentTrace) {
  struct Case {
    const char* Name;
    bool Successor;  // a newer logger stands above the emptied entry
  };
  const Case kCases[] = {{"alone", false}, {"under a newer logger's trace", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const auto reportsBefore = Reports().size();
    auto doomed = std::make_unique<test::TWiredLogger>();
    doomed->Logger.SetEnabled(false);
    auto trace = doomed->Logger.TraceMethod("Work", tmoTiming);
    ASSERT_TRUE(trace.StackOnly());
    doomed.reset();
    EXPECT_EQ(LoggerStack().Peek(), nullptr);
    test::TWiredLogger successor;
    IQuillmarMethodTracer newer;
    if (c.Successor) newer = successor.Logger.TraceMethod("Next");
    trace.Release();

    EXPECT_EQ(LoggerStack().Count(), StackDepth() + (c.Successor ? 1 : 0));
    if (c.Successor) {
      EXPECT_EQ(LoggerStack().Peek(), &successor.Logger);
    }
    newer.Release();
    const auto all = Reports();
    EXPECT_THAT(
        ClassesAndTexts({all.begin() + static_cast<std::ptrdiff_t>(reportsBefore), all.end()}),
        ElementsAre(
            Pair("EQuillmarStackException", kCollapsed + " (TQuillmarStack.FreeNotify)"),
            Pair("EQuillmarProfilingException", kCollapsed + " (TQuillmarMethodTracer.Leave)")));
  }
}

TEST_F(ProfilingCollapse, ALoggerDestroyedAfterItsTracersEndedReportsNothing) {
  {
    test::TWiredLogger done;
    { auto trace = done.Logger.TraceMethod("Work"); }
    { auto timer = done.Logger.Timer("Work"); }
  }
  // The profilers that served it are still registered elsewhere and must
  // have forgotten it: a new logger at the same address may reuse them.
  test::TWiredLogger next;
  { auto trace = next.Logger.TraceMethod("Again"); }
  EXPECT_TRUE(Reports().empty());
  EXPECT_THAT(test::TypedTexts(next.Sent()),
              ElementsAre(Pair(qmmEnterMethod, "Again"), Pair(qmmExitMethod, "Again")));
}

// Profilers stay registered with the loggers they served; a pool that
// frees them must take those registrations back first.
TEST_F(ProfilingCollapse, ALoggerThatOutlivesAPoolNeverCallsItsProfilers) {
  auto survivor = std::make_unique<test::TWiredLogger>();
  TQuillmarLogger* logger = &survivor->Logger;
  {
    TQuillmarMethodTracerPool tracers(2);
    TQuillmarTimerPool timers(1);
    TQuillmarStack stack;
    stack.Push(*logger);
    stack.Pop();
    { auto t = tracers.RequestProfiler(logger, "Once", tmoTraceOnly, tfStopwatch, false); }
    { auto t = timers.RequestProfiler(logger, "Once", false, false, tfStopwatch); }
  }
  // Were the freed objects still registered, this would reach them
  // (AddressSanitizer shows it).
  survivor.reset();
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ProfilingCollapse, ATimerWhoseLoggerIsDestroyed) {
  auto doomed = std::make_unique<test::TWiredLogger>();
  auto timer = doomed->Logger.Timer("Load", tfStopwatch, true, true);
  doomed.reset();
  try {
    timer.Stop();
    ADD_FAILURE() << "Stop did not raise";
  } catch (const EQuillmarProfilingException& e) {
    EXPECT_EQ(e.what(), kCollapsed + " (TQuillmarTimer.Stop)");
  }
  timer.Start();  // runs again; its release has no logger either
  timer.Release();
  EXPECT_THAT(
      ClassesAndTexts(Reports()),
      ElementsAre(Pair("EQuillmarProfilingException", kCollapsed + " (TQuillmarTimer.Leave)")));
}

TEST_F(ProfilingCollapse, AFailingLeaveIsReportedAndTheTracerGoesBack) {
  test::TWiredLogger logger;
  logger.Logger.SetOnSendMsg([](TQuillmarLogger&, const TQuillmarMsgData& Msg, bool& Handled) {
    if (Msg.MsgType == qmmTiming) throw std::runtime_error("handler broke");
    Handled = false;
  });
  TQuillmarMethodTracer* tracer = nullptr;
  {
    auto trace = logger.Logger.TraceMethod("Work", tmoTiming);
    tracer = trace.Tracer();
  }
  // The guard ends the leave at the failing step: no exit message.
  EXPECT_THAT(test::TypedTexts(logger.Sent()), ElementsAre(Pair(qmmEnterMethod, "Work")));
  EXPECT_EQ(tracer->State(), psAvailable);
  EXPECT_TRUE(tracer->MethodText().empty());
  EXPECT_THAT(ClassesAndTexts(Reports()), ElementsAre(Pair("std::runtime_error", "handler broke")));
}

TEST_F(ProfilingCollapse, AFailingEnterReachesTheCallerAndUndoesTheUse) {
  test::TWiredLogger logger;
  logger.Logger.SetOnSendMsg([](TQuillmarLogger&, const TQuillmarMsgData& Msg, bool&) {
    if (Msg.MsgType == qmmEnterMethod) throw std::runtime_error("no entry");
  });
  const int inUse = MethodTracerPool().TotalInUse();
  EXPECT_THROW(auto trace = logger.Logger.TraceMethod("Work"), std::runtime_error);
  EXPECT_EQ(MethodTracerPool().TotalInUse(), inUse);
  EXPECT_EQ(LoggerStack().Count(), StackDepth());
}

}  // namespace
}  // namespace quillmar
