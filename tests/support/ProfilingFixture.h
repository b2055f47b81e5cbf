// A fixture for the profiling suites: a logger wired to a recording
// connection, the global logger wired to another (where the profiling
// objects report their errors), and United States format settings.
#pragma once

#include "support/WiredLogger.h"

#include <quillmar/QuillmarProfiling.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillmar::test {

// A message as the tests compare it: type and text.
using TTypedText = std::pair<std::int32_t, std::string>;

inline std::vector<TTypedText> TypedTexts(const std::vector<TQuillmarMessage>& Messages) {
  std::vector<TTypedText> out;
  for (const auto& m : Messages) out.emplace_back(m.MsgType(), m.MsgText());
  return out;
}

class ProfilingFixture : public ::testing::Test {
 protected:
  ProfilingFixture() : FSavedSettings(FormatSettings()) {
    SetFormatSettings(TFormatSettings::UnitedStates());
    auto global = std::make_unique<TRecordingConnection>();
    FGlobal = global->Transcript();
    Quillmar->UseConnection(std::move(global));
    FStackDepth = LoggerStack().Count();
  }
  ~ProfilingFixture() override {
    Quillmar->UseQuillmarManagerConnection();
    SetFormatSettings(FSavedSettings);
  }

  void TearDown() override {
    // Every test leaves the shared objects as it found them.
    EXPECT_EQ(LoggerStack().Count(), FStackDepth);
    EXPECT_EQ(MethodTracerPool().TotalInUse(), 0);
    EXPECT_EQ(TimerPool().TotalInUse(), 0);
  }

  TQuillmarLogger& Logger() { return FWired.Logger; }
  // What the test's logger sent, registrations left out.
  std::vector<TTypedText> Sent() const { return TypedTexts(FWired.Sent()); }
  std::vector<TQuillmarMessage> SentRecords() const { return FWired.Sent(); }
  // What the global logger sent: the profiling objects' error reports.
  std::vector<TQuillmarMessage> Reports() const {
    std::vector<TQuillmarMessage> out;
    for (const auto& m : FGlobal->Messages())
      if (m.MsgType() == qmmException) out.push_back(m);
    return out;
  }
  int StackDepth() const { return FStackDepth; }

 private:
  TFormatSettings FSavedSettings;
  TWiredLogger FWired;
  std::shared_ptr<TTranscript> FGlobal;
  int FStackDepth = 0;
};

}  // namespace quillmar::test
