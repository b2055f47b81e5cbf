// Scoped method tracers and timers against what their logger sent, the
// pools' growth and reuse, and the logger stack.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quillmar/QuillmarProfiling.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <vector>

#include "support/ProfilingFixture.h"

namespace quillmar {
namespace {

using test::TTypedText;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::Pair;

// A component subclass that reports its class name, so tracer texts for it read as "TButton( name
// ).Method".
class TButton : public TComponent {
 public:
  using TComponent::TComponent;
  QUILLMAR_CLASS_NAME(TButton)
};

// A plain object, not a component, so its tracer text has no parenthesised name part:
// "TFoo.Click".
class TFoo : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TFoo)
};

// The three targets are a named button, a button whose name is never set, and a non-component
// object; Sent(), Logger() and the stack helpers come from the shared profiling fixture.
class Profiling : public test::ProfilingFixture {
 protected:
  // Only FButton1 gets a name, so FUnnamed prints with an empty pair of parentheses, "TButton(
  // )".
  Profiling() { FButton1.SetName("Button1"); }
  TButton FButton1;
  TButton FUnnamed;
  TFoo FFoo;
};

// ---- Method tracers ----

TEST_F(Profiling, TracerMessages) {
  using TStart = std::function<IQuillmarMethodTracer(TQuillmarLogger&)>;
  // Each row starts a tracer through a different overload and gives the exit type and text the
  // messages must carry.
  struct Case {
    const char* Name;
    TStart Start;
    std::int32_t ExitType;
    std::string Text;
    const char* Timing;  // pattern of the timing message, or null for none
  };
  const Case kCases[] = {
      {"trace only", [](auto& l) { return l.TraceMethod("Load"); }, qmmExitMethod, "Load", nullptr},
      {"timing in milliseconds",
       [](auto& l) { return l.TraceMethod("Load", tmoTiming, tfMilliseconds); }, qmmExitMethod,
       "Load", R"([0-9,]+\.[0-9]{2} ms - Load)"},
      {"timing as a stopwatch",
       [](auto& l) { return l.TraceMethod("Load", tmoTiming, tfStopwatch); }, qmmExitMethod, "Load",
       R"([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{6} - Load)"},
      {"timing in counts", [](auto& l) { return l.TraceMethod("Load", tmoTiming, tfClockCycles); },
       qmmExitMethod, "Load", R"([0-9]+ counts - Load)"},
      {"collapse", [](auto& l) { return l.TraceMethodCollapse("Load"); }, qmmExitMethodCollapse,
       "Load", nullptr},
      {"collapse with timing",
       [](auto& l) { return l.TraceMethodCollapse("Load", tmoTiming, tfMicroseconds); },
       qmmExitMethodCollapse, "Load", "[0-9,]+\\.[0-9]{2} \u00B5s - Load"},
      {"named component", [&](auto& l) { return l.TraceMethod(&FButton1, "Click"); }, qmmExitMethod,
       "TButton( Button1 ).Click", nullptr},
      {"unnamed component", [&](auto& l) { return l.TraceMethodCollapse(&FUnnamed, "Click"); },
       qmmExitMethodCollapse, "TButton(  ).Click", nullptr},
      {"plain object", [&](auto& l) { return l.TraceMethod(&FFoo, "Click", tmoTiming); },
       qmmExitMethod, "TFoo.Click", R"([0-9,]+\.[0-9]{2} ms - TFoo\.Click)"},
      {"null object", [](auto& l) { return l.TraceMethod(nullptr, "Click"); }, qmmExitMethod,
       "Click", nullptr},
  };
  // Sent() keeps everything since the test began, so each case looks only at the messages after
  // `before`.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const auto before = Sent().size();
    {
      auto trace = c.Start(Logger());
      // The enter message must already be out while the handle is still held, not delayed until
      // the scope ends.
      ASSERT_EQ(Sent().size(), before + 1) << "the enter message goes out at once";
      // A note sent inside the scope must land between enter and exit, which shows that the exit
      // waits for the handle to be destroyed.
      Logger().SendNote("inside");
    }
    const auto all = Sent();
    const std::vector<TTypedText> sent(all.begin() + static_cast<std::ptrdiff_t>(before),
                                       all.end());
    // Without timing the messages are enter, note and exit; with timing a fourth, the timing
    // message, comes just before the exit.
    ASSERT_EQ(sent.size(), c.Timing ? 4u : 3u);
    EXPECT_EQ(sent[0], TTypedText(qmmEnterMethod, c.Text));
    EXPECT_EQ(sent[1], TTypedText(qmmNote, "inside"));
    if (c.Timing) {
      EXPECT_EQ(sent[2].first, qmmTiming);
      EXPECT_TRUE(std::regex_match(sent[2].second, std::regex(c.Timing))) << sent[2].second;
    }
    // back() is the exit in both layouts, index 2 without timing and 3 with it.
    EXPECT_EQ(sent.back(), TTypedText(c.ExitType, c.Text));
  }
}

// A timed trace sends three records (enter, timing, exit), and the type name field stays empty on
// each of them, even for a TFoo target.
TEST_F(Profiling, TracerMessagesCarryNoTypeName) {
  { auto trace = Logger().TraceMethod(&FFoo, "Run", tmoTiming); }
  const auto sent = SentRecords();
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& m : sent) EXPECT_EQ(m.TypeName(), "");
}

// Explicit EnterMethod writes an unnamed component as "TButton.Click", while the scoped tracer
// writes "TButton(  ).Click"; the explicit enter has no exit here.
TEST_F(Profiling, ExplicitAndScopedFormsDifferForAnUnnamedComponent) {
  Logger().EnterMethod(&FUnnamed, "Click");
  { auto trace = Logger().TraceMethod(&FUnnamed, "Click"); }
  EXPECT_THAT(Sent(), ElementsAre(Pair(qmmEnterMethod, "TButton.Click"),
                                  Pair(qmmEnterMethod, "TButton(  ).Click"),
                                  Pair(qmmExitMethod, "TButton(  ).Click")));
}

// The global logger's tracer pops what it pushed, so the stack is back at the fixture's starting
// depth.
TEST_F(Profiling, TheGlobalLoggerTracesToo) {
  { auto trace = Quillmar->TraceMethod("Global"); }
  EXPECT_EQ(LoggerStack().Count(), StackDepth());
}

// A tracer destroyed while an exception unwinds still sends its timing and exit, in that order,
// after the note.
TEST_F(Profiling, ATracerReleasedByUnwindingStillSendsItsExit) {
  const auto routine = [&] {
    auto trace = Logger().TraceMethod("Risky", tmoTiming);
    Logger().SendNote("about to fail");
    throw std::runtime_error("boom");
  };
  EXPECT_THROW(routine(), std::runtime_error);
  const auto sent = Sent();
  // enter, note, timing, exit.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2].first, qmmTiming);
  EXPECT_EQ(sent[3], TTypedText(qmmExitMethod, "Risky"));
}

// Moving a handle moves the trace with it; the moved-from handle is disengaged and its Release
// does nothing.
TEST_F(Profiling, OnlyTheEngagedHandleEndsTheTrace) {
  auto first = Logger().TraceMethod("A");
  IQuillmarMethodTracer second = std::move(first);
  EXPECT_FALSE(first.Engaged());
  first.Release();  // moved from: nothing
  // Only A's enter so far: neither the move nor the empty Release sent an exit.
  EXPECT_EQ(Sent().size(), 1u);
  second.Release();
  // The second Release on the same handle sends no second exit.
  second.Release();  // once only
  EXPECT_THAT(Sent(), ElementsAre(Pair(qmmEnterMethod, "A"), Pair(qmmExitMethod, "A")));

  // Assigning over an engaged handle ends the trace it held.
  auto outer = Logger().TraceMethod("B");
  // The right side starts C, and its enter is sent before the assignment ends B, so B's exit comes
  // after C's enter.
  outer = Logger().TraceMethod("C");
  EXPECT_THAT(Sent(), ElementsAre(Pair(qmmEnterMethod, "A"), Pair(qmmExitMethod, "A"),
                                  Pair(qmmEnterMethod, "B"), Pair(qmmEnterMethod, "C"),
                                  Pair(qmmExitMethod, "B")));
  // Ends C; its exit is not checked.
  outer.Release();
}

// Two passes: first the logger is off and the manager on, then the manager off and the logger on;
// either one alone makes a trace stack-only.
TEST_F(Profiling, WhileDisabledATracerSendsNothingButStandsOnTheStack) {
  for (const bool managerOff : {false, true}) {
    SCOPED_TRACE(managerOff ? "manager off" : "logger off");
    // SetEnabled(managerOff) turns the logger off in the first pass and on in the second.
    Logger().SetEnabled(managerOff);
    QuillmarManager->SetEnabled(!managerOff);
    {
      auto trace = Logger().TraceMethod("Quiet", tmoTiming);
      auto timer = Logger().Timer("Quiet");
      EXPECT_TRUE(trace.StackOnly());
      EXPECT_EQ(MethodTracerPool().TotalInUse(), 0) << "no pooled tracer for a silent trace";
      // Only one entry is added for the trace and the timer together, so the timer does not push
      // the logger.
      EXPECT_EQ(LoggerStack().Count(), StackDepth() + 1);
      EXPECT_EQ(LoggerStack().Peek(), &Logger());
    }
    EXPECT_EQ(LoggerStack().Count(), StackDepth());
    // Both switches are turned back on before the next pass and before the final check.
    QuillmarManager->SetEnabled(true);
    Logger().SetEnabled(true);
  }
  // Neither pass sent anything, timing messages included.
  EXPECT_TRUE(Sent().empty());
}

// The viewer must never see an exit whose enter was never sent.
TEST_F(Profiling, ATraceBegunWhileDisabledStaysSilentOnceEnabled) {
  using TStart = std::function<IQuillmarMethodTracer(TQuillmarLogger&)>;
  struct Case {
    const char* Name;
    TStart Start;
  };
  const Case kCases[] = {
      {"trace with timing", [](auto& l) { return l.TraceMethod("Quiet", tmoTiming); }},
      {"collapse with an object",
       [&](auto& l) { return l.TraceMethodCollapse(&FFoo, "Quiet", tmoTiming); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Starting the trace while the logger is off makes it stack-only, and enabling the logger
    // afterwards does not change that.
    Logger().SetEnabled(false);
    auto quiet = c.Start(Logger());
    Logger().SetEnabled(true);
    {
      // The loud trace goes out in full and stands on top of the quiet one.
      auto loud = Logger().TraceMethod("Loud");  // a full trace inside the silent one
      EXPECT_FALSE(loud.StackOnly());
      EXPECT_EQ(LoggerStack().Count(), StackDepth() + 2);
    }
    EXPECT_EQ(LoggerStack().Count(), StackDepth() + 1);
    // Releasing the quiet trace after enabling sends no timing and no exit; it only pops its stack
    // entry.
    quiet.Release();
    EXPECT_EQ(LoggerStack().Count(), StackDepth());
  }
  // Each of the two cases adds just the Loud pair.
  EXPECT_THAT(Sent(), ElementsAre(Pair(qmmEnterMethod, "Loud"), Pair(qmmExitMethod, "Loud"),
                                  Pair(qmmEnterMethod, "Loud"), Pair(qmmExitMethod, "Loud")));
}

// ---- Timers ----

TEST_F(Profiling, TimerMessageCounts) {
  // Each row gives the automatic flags, a script of Start and Stop calls, and how many timing
  // messages must come out.
  struct Case {
    const char* Name;
    bool AutoStart;
    bool AutoStop;
    const char* Calls;  // S = Start, T = Stop, in order, while the handle is held
    // Timing messages expected once the handle is released.
    std::size_t Messages;
  };
  // For example "automatic both, restarted": AutoStart runs the timer, T stops it and sends one
  // message, S runs it again, and AutoStop at the scope's end sends the second, so 2.
  const Case kCases[] = {
      {"automatic both", true, true, "", 1},
      {"neither, nothing called", false, false, "", 0},
      {"neither, two spans", false, false, "STST", 2},
      {"Stop without Start", false, false, "T", 0},
      {"Start twice counts once", false, false, "SST", 1},
      {"AutoStart only, left running", true, false, "", 0},
      {"AutoStart only, stopped", true, false, "T", 1},
      {"AutoStop only, never started", false, true, "", 0},
      {"AutoStop only, started", false, true, "S", 1},
      {"automatic both, stopped early", true, true, "T", 1},
      {"automatic both, restarted", true, true, "TS", 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const auto before = Sent().size();
    {
      // All rows use tfStopwatch, so every message is checked against the hh:mm:ss.micro pattern.
      auto timer = Logger().Timer("Loading", tfStopwatch, c.AutoStart, c.AutoStop);
      // Walks the call script up to its terminating null, so an empty script makes no calls.
      for (const char* call = c.Calls; *call != '\0'; ++call)
        *call == 'S' ? timer.Start() : timer.Stop();
    }
    const auto all = Sent();
    const std::vector<TTypedText> sent(all.begin() + static_cast<std::ptrdiff_t>(before),
                                       all.end());
    ASSERT_EQ(sent.size(), c.Messages);
    for (const auto& [type, text] : sent) {
      EXPECT_EQ(type, qmmTiming);
      EXPECT_THAT(text, MatchesRegex(R"([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{6} - Loading)"));
    }
  }
}

// The handle's setters change what the timer reports, and SetAutoStop(true) makes Release send a
// message for the running timer.
TEST_F(Profiling, ATimerHandleSetsItsTimer) {
  auto timer = Logger().Timer("First", tfClockCycles, false, false);
  EXPECT_EQ(timer.Description(), "First");
  EXPECT_EQ(timer.TimingFormat(), tfClockCycles);
  timer.SetDescription("Second");
  timer.SetTimingFormat(tfMilliseconds);
  timer.SetAutoStop(true);
  timer.Start();
  // Sends one message, in milliseconds and with the new description.
  timer.Release();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_THAT(Sent()[0].second, MatchesRegex(R"([0-9,]+\.[0-9]{2} ms - Second)"));
  // An empty handle ignores every call.
  timer.Start();
  timer.Stop();
  // A released handle reports an empty description.
  EXPECT_EQ(timer.Description(), "");
  EXPECT_EQ(Sent().size(), 1u);
}

// A pool of one, so the second request must reuse the timer that was left running.
TEST_F(Profiling, AReusedTimerStartsFromItsRequest) {
  TQuillmarTimerPool pool(1);
  {
    // Started and never stopped with AutoStop off, so leaving this scope sends nothing.
    auto timer = pool.RequestProfiler(&Logger(), "Old", false, false, tfStopwatch);
    timer.Start();
  }
  auto timer = pool.RequestProfiler(&Logger(), "New", false, true, tfStopwatch);
  // Reused, not added: the pool still holds one timer.
  EXPECT_EQ(pool.Count(), 1);
  timer.Release();  // AutoStop of a timer never started in this use
  EXPECT_TRUE(Sent().empty());
}

// ---- Pools ----

TEST_F(Profiling, APoolGrowsOnlyWhenEveryTracerIsInUse) {
  // The pool starts with ten tracers, all available.
  TQuillmarMethodTracerPool pool(10);
  std::vector<IQuillmarMethodTracer> held;
  for (int i = 0; i < 10; ++i)
    held.push_back(pool.RequestProfiler(&Logger(), "M", tmoTraceOnly, tfStopwatch, false));
  EXPECT_EQ(pool.Count(), 10);
  EXPECT_EQ(pool.TotalInUse(), 10);
  // The eleventh request finds none available, so the pool adds one.
  held.push_back(pool.RequestProfiler(&Logger(), "M", tmoTraceOnly, tfStopwatch, false));
  EXPECT_EQ(pool.Count(), 11);
  EXPECT_EQ(pool.TotalInUse(), 11);
  // Releasing the oldest handle frees its tracer out of order, and in-use drops to ten.
  held.front().Release();
  EXPECT_EQ(pool.TotalInUse(), 10);
  // Unwind newest first, as scopes do.
  while (!held.empty()) held.pop_back();
  EXPECT_EQ(pool.Count(), 11);  // never shrinks
  EXPECT_EQ(pool.TotalInUse(), 0);
}

TEST_F(Profiling, ARequestTakesTheFirstAvailableProfiler) {
  TQuillmarMethodTracerPool pool(3);
  auto a = pool.RequestProfiler(&Logger(), "A", tmoTraceOnly, tfStopwatch, false);
  auto b = pool.RequestProfiler(&Logger(), "B", tmoTraceOnly, tfStopwatch, false);
  auto c = pool.RequestProfiler(&Logger(), "C", tmoTraceOnly, tfStopwatch, false);
  TQuillmarMethodTracer* second = b.Tracer();
  EXPECT_NE(a.Tracer(), second);
  b.Release();
  // Release returns the tracer to the pool in place, marked available.
  EXPECT_EQ(second->State(), psAvailable);
  auto d = pool.RequestProfiler(&Logger(), "D", tmoTraceOnly, tfStopwatch, false);
  // D takes the slot B freed as the first available tracer, and the pool does not grow.
  EXPECT_EQ(d.Tracer(), second);
  EXPECT_EQ(d.Tracer()->State(), psInUse);
  EXPECT_EQ(d.Tracer()->Logger(), &Logger());
  EXPECT_EQ(pool.Count(), 3);
}

// In a pool of one, the second request reuses the tracer the first one filled with an object,
// timing and collapse.
TEST_F(Profiling, AReusedTracerKeepsNothingOfItsLastUse) {
  TQuillmarMethodTracerPool pool(1);
  { auto t = pool.RequestProfiler(&Logger(), &FButton1, "Old", tmoTiming, tfStopwatch, true); }
  auto t = pool.RequestProfiler(&Logger(), "New", tmoTraceOnly, tfStopwatch, false);
  // The method text has no object prefix from the first use.
  EXPECT_EQ(t.Tracer()->MethodText(), "New");
  EXPECT_FALSE(t.Tracer()->Collapse());
  t.Release();
  // The exit is a plain qmmExitMethod with "New": no collapse exit, and no timing message before
  // it.
  EXPECT_EQ(Sent().back(), TTypedText(qmmExitMethod, "New"));
}

// ---- The logger stack ----

TEST_F(Profiling, TheStackPopsTheNewestEntryFirst) {
  test::TWiredLogger b;
  TQuillmarStack stack;
  // One logger may stand on the stack more than once, and each push counts.
  stack.Push(Logger());
  stack.Push(b.Logger);
  stack.Push(Logger());
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(stack.Pop(), &Logger());
  EXPECT_EQ(stack.Peek(), &b.Logger);
  EXPECT_EQ(stack.Pop(), &b.Logger);
  EXPECT_EQ(stack.Pop(), &Logger());
  EXPECT_TRUE(stack.IsEmpty());
}

// Pop and Peek both raise on an empty stack, and each message names the method that raised.
TEST_F(Profiling, AnEmptyStackRaises) {
  TQuillmarStack stack;
  struct Case {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
  };
  const Case kCases[] = {
      {"Pop", [&] { stack.Pop(); }, "Quillmar Logger Stack is Empty. (TQuillmarStack.Pop)"},
      {"Peek", [&] { stack.Peek(); }, "Quillmar Logger Stack is Empty. (TQuillmarStack.Peek)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Call();
      // Reached only when Call returned without raising.
      ADD_FAILURE() << "no exception";
    } catch (const EQuillmarStackException& e) {
      EXPECT_STREQ(e.what(), c.Message);
      EXPECT_STREQ(e.ClassName(), "EQuillmarStackException");
    }
  }
}

// Tracers of two different loggers share the one logger stack, so the inner logger stands above
// the outer until its scope ends.
TEST_F(Profiling, NestedTracersStandOnTheStackInOrder) {
  test::TWiredLogger other;
  {
    auto outer = Logger().TraceMethod("Outer");
    {
      auto inner = other.Logger.TraceMethodCollapse("Inner");
      EXPECT_EQ(LoggerStack().Count(), StackDepth() + 2);
      EXPECT_EQ(LoggerStack().Peek(), &other.Logger);
    }
    EXPECT_EQ(LoggerStack().Count(), StackDepth() + 1);
    EXPECT_EQ(LoggerStack().Peek(), &Logger());
  }
  EXPECT_EQ(LoggerStack().Count(), StackDepth());
  // The other logger records its own messages, and only the inner trace's pair appears there.
  EXPECT_THAT(test::TypedTexts(other.Sent()),
              ElementsAre(Pair(qmmEnterMethod, "Inner"), Pair(qmmExitMethodCollapse, "Inner")));
}

}  // namespace
}  // namespace quillmar
