// Method tracing against the whole message the recording dispatcher
// received, and which virtual slots the object and result forms pass
// through.
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>
#include <quillmar/rtl/Variant.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// A plain object; its class name appears in the text and as the message TypeName.
class TExpression : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TExpression)
};

// A component; its name is shown in parentheses only when it is set.
class TButton : public TComponent {
 public:
  using TComponent::TComponent;
  QUILLMAR_CLASS_NAME(TButton)
};

using Call = std::function<void(TQuillmarLogger&)>;

struct Case {
  const char* Name;
  Call Send;
  std::int32_t Type;
  std::string Text;
  // Empty whenever the call passes no object or a null one.
  std::string TypeName;
};

class MethodTracing : public test::SendFixture {
 protected:
  // FUnnamed keeps its empty name, so its text is "TButton.Click" without parentheses.
  MethodTracing() { FButton1.SetName("Button1"); }

  TExpression FExpression;
  TButton FButton1;
  TButton FUnnamed;
};

TEST_F(MethodTracing, EnterAndExitMessages) {
  // A result form adds " = " and the value as text to the object form's text: 2.5 gives "2.5",
  // true gives "True", and Null or Unassigned give nothing after "= ".
  const Case kCases[] = {
      {"enter", [](auto& l) { l.EnterMethod("ProcessOrder"); }, qmmEnterMethod, "ProcessOrder", ""},
      {"exit", [](auto& l) { l.ExitMethod("ProcessOrder"); }, qmmExitMethod, "ProcessOrder", ""},
      {"collapse", [](auto& l) { l.ExitMethodCollapse("ProcessOrder"); }, qmmExitMethodCollapse,
       "ProcessOrder", ""},
      {"object", [&](auto& l) { l.EnterMethod(&FExpression, "Parse"); }, qmmEnterMethod,
       "TExpression.Parse", "TExpression"},
      {"named component", [&](auto& l) { l.EnterMethod(&FButton1, "Click"); }, qmmEnterMethod,
       "TButton( Button1 ).Click", "TButton"},
      {"unnamed component", [&](auto& l) { l.ExitMethod(&FUnnamed, "Click"); }, qmmExitMethod,
       "TButton.Click", "TButton"},
      {"named component, collapse", [&](auto& l) { l.ExitMethodCollapse(&FButton1, "Click"); },
       qmmExitMethodCollapse, "TButton( Button1 ).Click", "TButton"},
      {"null object", [](auto& l) { l.EnterMethod(nullptr, "X"); }, qmmEnterMethod, "X", ""},
      {"null object, exit", [](auto& l) { l.ExitMethod(nullptr, "X"); }, qmmExitMethod, "X", ""},
      {"result", [&](auto& l) { l.ExitMethod(&FExpression, "Evaluate", 42); }, qmmExitMethod,
       "TExpression.Evaluate = 42", "TExpression"},
      {"null result", [](auto& l) { l.ExitMethod(nullptr, "F", Null()); }, qmmExitMethod, "F = ",
       ""},
      {"empty result", [](auto& l) { l.ExitMethodCollapse(nullptr, "F", Unassigned()); },
       qmmExitMethodCollapse, "F = ", ""},
      {"text result", [&](auto& l) { l.ExitMethod(&FButton1, "Caption", "OK"); }, qmmExitMethod,
       "TButton( Button1 ).Caption = OK", "TButton"},
      {"float result, collapse",
       [&](auto& l) { l.ExitMethodCollapse(&FExpression, "Evaluate", 2.5); },
       qmmExitMethodCollapse, "TExpression.Evaluate = 2.5", "TExpression"},
      {"Boolean result", [](auto& l) { l.ExitMethodCollapse(nullptr, "Done", true); },
       qmmExitMethodCollapse, "Done = True", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // The details are expected empty for every method message.
    ExpectMessage(c.Send, c.Type, qmmText, c.Text, "", c.TypeName);
  }
}

// A result without a text (an array) fails the conversion: the error
// reaches the caller and nothing is sent.
TEST_F(MethodTracing, ResultWithoutTextRaises) {
  const Variant array = VarArrayCreate({1, 3}, varInteger);
  // The conversion error reaches the caller before anything is sent.
  EXPECT_THROW(Logger().ExitMethod(&FExpression, "Items", array), EVariantTypeCastError);
  EXPECT_TRUE(SentMessages().empty());
}

// Records what reaches each slot; the one-argument slots send nothing.
class TRecordingLogger : public TQuillmarLogger {
 public:
  using TQuillmarLogger::EnterMethod;
  using TQuillmarLogger::ExitMethod;
  using TQuillmarLogger::ExitMethodCollapse;

  // The one-argument overrides record and stop, so any path that ends here sends nothing.
  void EnterMethod(std::string_view MethodName) override { Record("Enter", MethodName); }
  void ExitMethod(std::string_view MethodName) override { Record("Exit", MethodName); }
  void ExitMethodCollapse(std::string_view MethodName) override { Record("Collapse", MethodName); }
  // Hands on to the base, which with a null object continues to the one-argument ExitMethod slot.
  void ExitMethod(const TObject* Obj, std::string_view MethodName) override {
    Record("ExitObj", MethodName);
    TQuillmarLogger::ExitMethod(Obj, MethodName);
  }

  std::vector<std::string> Calls;

 private:
  void Record(std::string_view Slot, std::string_view Text) {
    Calls.push_back(std::string(Slot) + " " + std::string(Text));
  }
};

// The result form reaches the object slot with "C = 1" already built, then the one-argument slot;
// the object forms of EnterMethod and ExitMethodCollapse are not overridden here, so only their
// one-argument stop is recorded.
TEST_F(MethodTracing, ObjectAndResultFormsGoThroughTheVirtualSlots) {
  TRecordingLogger logger;
  // This logger is separate from the fixture's Logger(), so it must be enabled itself.
  logger.SetEnabled(true);
  logger.EnterMethod(nullptr, "A");
  logger.ExitMethodCollapse(nullptr, "B");
  logger.ExitMethod(nullptr, "C", 1);
  logger.ExitMethodCollapse(nullptr, "D", 2);
  EXPECT_EQ(logger.Calls, (std::vector<std::string>{"Enter A", "Collapse B", "ExitObj C = 1",
                                                    "Exit C = 1", "Collapse D = 2"}));
  // The sending slots were replaced and no connection was given, so the fixture's recording stays
  // empty.
  EXPECT_TRUE(SentMessages().empty());
}

// Records every slot a call passes through and lets each do its work.
class TTracingLogger : public TQuillmarLogger {
 public:
  // Every override records first and then calls the base, so one call records the whole chain of
  // slots in order and still sends its message.
  void EnterMethod(std::string_view MethodName) override {
    Slot("Enter", MethodName);
    TQuillmarLogger::EnterMethod(MethodName);
  }
  void EnterMethod(const TObject* Obj, std::string_view MethodName) override {
    Slot("EnterObj", MethodName);
    TQuillmarLogger::EnterMethod(Obj, MethodName);
  }
  void ExitMethod(std::string_view MethodName) override {
    Slot("Exit", MethodName);
    TQuillmarLogger::ExitMethod(MethodName);
  }
  void ExitMethod(const TObject* Obj, std::string_view MethodName) override {
    Slot("ExitObj", MethodName);
    TQuillmarLogger::ExitMethod(Obj, MethodName);
  }
  // Records the bare method name; the text with " = value" only shows at the next slot in the
  // chain.
  void ExitMethod(const TObject* Obj, std::string_view MethodName, const Variant& Result) override {
    Slot("ExitResult", MethodName);
    TQuillmarLogger::ExitMethod(Obj, MethodName, Result);
  }
  void ExitMethodCollapse(std::string_view MethodName) override {
    Slot("Collapse", MethodName);
    TQuillmarLogger::ExitMethodCollapse(MethodName);
  }
  void ExitMethodCollapse(const TObject* Obj, std::string_view MethodName) override {
    Slot("CollapseObj", MethodName);
    TQuillmarLogger::ExitMethodCollapse(Obj, MethodName);
  }
  void ExitMethodCollapse(const TObject* Obj, std::string_view MethodName,
                          const Variant& Result) override {
    Slot("CollapseResult", MethodName);
    TQuillmarLogger::ExitMethodCollapse(Obj, MethodName, Result);
  }

  // One entry per slot reached, each the slot's label, a space and the text that slot received.
  std::vector<std::string> Slots;

 private:
  void Slot(std::string_view Name, std::string_view Text) {
    Slots.push_back(std::string(Name) + " " + std::string(Text));
  }
};

// A form given an object sends its message itself; only a null object goes
// on to the one-argument slot, and a result form always goes on to the
// two-argument slot, object or not.
TEST_F(MethodTracing, ObjectFormsSendWithoutTheOneArgumentSlot) {
  // Call takes a TTracingLogger so each case runs on a fresh tracing logger; Slots is the exact
  // chain expected and Text the one message sent.
  struct Case {
    const char* Name;
    std::function<void(TTracingLogger&)> Call;
    std::vector<std::string> Slots;
    std::string Text;
  };
  // An object form stops at its own slot; a result form goes on to the object slot with " = value"
  // added; a null object then goes on to the one-argument slot. So ExitMethod(nullptr, "C", 1)
  // passes ExitResult "C", ExitObj "C = 1" and Exit "C = 1".
  const Case kCases[] = {
      {"enter with an object", [&](auto& l) { l.EnterMethod(&FButton1, "Click"); },
       {"EnterObj Click"}, "TButton( Button1 ).Click"},
      {"exit with an object", [&](auto& l) { l.ExitMethod(&FExpression, "Parse"); },
       {"ExitObj Parse"}, "TExpression.Parse"},
      {"collapse with an object", [&](auto& l) { l.ExitMethodCollapse(&FUnnamed, "Click"); },
       {"CollapseObj Click"}, "TButton.Click"},
      {"exit with an object and a result",
       [&](auto& l) { l.ExitMethod(&FExpression, "Evaluate", 42); },
       {"ExitResult Evaluate", "ExitObj Evaluate = 42"}, "TExpression.Evaluate = 42"},
      {"collapse with an object and a result",
       [&](auto& l) { l.ExitMethodCollapse(&FButton1, "Caption", "OK"); },
       {"CollapseResult Caption", "CollapseObj Caption = OK"}, "TButton( Button1 ).Caption = OK"},
      {"enter with a null object", [](auto& l) { l.EnterMethod(nullptr, "A"); },
       {"EnterObj A", "Enter A"}, "A"},
      {"exit with a null object and a result", [](auto& l) { l.ExitMethod(nullptr, "C", 1); },
       {"ExitResult C", "ExitObj C = 1", "Exit C = 1"}, "C = 1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Clears what was recorded before, so Sent() gives this case's message.
    Forget();
    // A new logger per case, so Slots holds only this call's chain.
    TTracingLogger logger;
    // The message is read back through the fixture's Sent(), so this connection must reach the
    // fixture's recording.
    logger.UseConnection(std::make_unique<TQuillmarCopyDataConnection>());
    c.Call(logger);
    // The whole chain must match, so an extra stop such as a one-argument slot after an object
    // form fails the case.
    EXPECT_EQ(logger.Slots, c.Slots);
    // Exactly one message per call, sent by the last slot in the chain.
    EXPECT_EQ(Sent().MsgText(), c.Text);
  }
}

// The array results would throw if converted, so the absence of a throw shows no conversion
// happens while disabled.
TEST_F(MethodTracing, DisabledSendsNothing) {
  const std::vector<Call> calls = {
      [](auto& l) { l.EnterMethod("M"); },
      [&](auto& l) { l.EnterMethod(&FButton1, "M"); },
      [](auto& l) { l.ExitMethod("M"); },
      [&](auto& l) { l.ExitMethod(&FExpression, "M"); },
      // An array result would raise if it were converted.
      [&](auto& l) { l.ExitMethod(&FExpression, "M", VarArrayCreate({1, 2}, varInteger)); },
      [](auto& l) { l.ExitMethodCollapse("M"); },
      [&](auto& l) { l.ExitMethodCollapse(&FUnnamed, "M"); },
      [](auto& l) { l.ExitMethodCollapse(nullptr, "M", VarArrayCreate({1, 2}, varInteger)); },
  };
  ExpectNothingSentWhileDisabled(calls);
}

}  // namespace
}  // namespace quillmar
