// A fixture for the send families: a logger whose own connection is the
// local transport, pointed at a recording fake dispatcher, with United States
// format settings. Sent() decodes what the fake received, skipping the
// registration traffic (types 91 and 92).
//
//   class ValueSends : public quillmar::test::SendFixture {};
//   TEST_F(ValueSends, Integer) {
//     Logger().Send("Count", 42);
//     EXPECT_EQ(Sent().MsgText(), "Count = 42");
//   }
#pragma once

#include "support/FakeDispatcher.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace quillmar::test {

class SendFixture : public ::testing::Test {
 protected:
  SendFixture() : FEnv(FFake), FSavedSettings(FormatSettings()) {
    SetFormatSettings(TFormatSettings::UnitedStates());
    FLogger = std::make_unique<TQuillmarLogger>();
    FLogger->UseConnection(std::make_unique<TQuillmarCopyDataConnection>());
  }
  ~SendFixture() override {
    FLogger.reset();
    SetFormatSettings(FSavedSettings);
  }

  TQuillmarLogger& Logger() { return *FLogger; }
  FakeDispatcher& Fake() { return FFake; }

  // Every message the fake received so far, registrations left out.
  std::vector<TQuillmarMessage> SentMessages() const {
    std::vector<TQuillmarMessage> out;
    for (const auto& m : FFake.Messages())
      if (m.MsgType() != qmmRegisterDestination && m.MsgType() != qmmUnregisterDestination)
        out.push_back(m);
    return out;
  }
  // The one message the test sent; fails the test when there is not exactly one.
  TQuillmarMessage Sent() const {
    auto all = SentMessages();
    EXPECT_EQ(all.size(), 1u) << "expected exactly one message";
    return all.empty() ? TQuillmarMessage() : all.back();
  }
  // Forgets what was received, so a table-driven test can check row by row.
  void Forget() { FFake.ClearFrames(); }

  using TCall = std::function<void(TQuillmarLogger&)>;

  // Makes one call and checks the whole message it sent.
  void ExpectMessage(const TCall& Call, std::int32_t Type, std::int32_t Content,
                     std::string_view Text, std::string_view Details = {},
                     std::string_view TypeName = {}) {
    Forget();
    Call(Logger());
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), Type);
    EXPECT_EQ(m.MsgContent(), Content);
    EXPECT_EQ(m.MsgText(), Text);
    EXPECT_EQ(m.Details(), Details);
    EXPECT_EQ(m.TypeName(), TypeName);
  }

  // Makes every call with the logger switched off, then again with only the
  // manager switched off: nothing at all may reach the dispatcher, not even
  // a registration.
  void ExpectNothingSentWhileDisabled(const std::vector<TCall>& Calls) {
    for (const bool loggerOff : {true, false}) {
      Logger().SetEnabled(!loggerOff);
      QuillmarManager->SetEnabled(loggerOff);
      for (const TCall& call : Calls) call(Logger());
      QuillmarManager->SetEnabled(true);
    }
    Logger().SetEnabled(true);
    EXPECT_EQ(FFake.FrameCount(), 0u);
  }

 private:
  FakeDispatcher FFake;
  ScopedDispatcherSocket FEnv;
  TFormatSettings FSavedSettings;
  std::unique_ptr<TQuillmarLogger> FLogger;
};

}  // namespace quillmar::test
