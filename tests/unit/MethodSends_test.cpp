// Method tracing against the whole message the recording dispatcher
// received, and the routing of the object and result forms through the
// simpler forms' virtual slots.
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Variant.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// A plain object; its class name appears in the text and as the message TypeName.
class TExpression : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TExpression)
};

// A component; its name appears in parentheses when it has one.
class TButton : public TComponent {
 public:
  using TComponent::TComponent;
  QUILLMAR_CLASS_NAME(TButton)
};

using Call = std::function<void(TQuillmarLogger&)>;

struct Row {
  const char* Name;
  Call Send;
  std::int32_t Type;
  std::string Text;
  // Empty when no object, or a null one, is passed.
  std::string TypeName;
};

class MethodSends : public test::SendFixture {
 protected:
  // Only FButton1 is named; FUnnamed keeps an empty name, so its text has no parentheses.
  MethodSends() { FButton1.SetName("Button1"); }

  TExpression FExpression;
  TButton FButton1;
  TButton FUnnamed;
};

TEST_F(MethodSends, EnterAndExitMessages) {
  // Object forms give "Class.Method", named components "Class( Name ).Method", and result forms
  // add " = " plus the value as text; Null and Unassigned give an empty value and true gives
  // "True".
  const std::vector<Row> rows = {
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
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Details are expected empty for every method message.
    ExpectMessage(row.Send, row.Type, qmmText, row.Text, "", row.TypeName);
  }
}

// A result without a text (an array) fails the conversion: the error
// reaches the caller and nothing is sent.
TEST_F(MethodSends, ResultWithoutTextRaises) {
  // A one-dimensional integer array with bounds 1 to 3.
  const Variant array = VarArrayCreate({1, 3}, varInteger);
  EXPECT_THROW(Logger().ExitMethod(&FExpression, "Items", array), EVariantTypeCastError);
  EXPECT_TRUE(SentMessages().empty());
}

// Records what reaches each slot; the one-argument slots send nothing.
class TRecordingLogger : public TQuillmarLogger {
 public:
  using TQuillmarLogger::EnterMethod;
  using TQuillmarLogger::ExitMethod;
  using TQuillmarLogger::ExitMethodCollapse;

  // These one-argument overrides record without calling the base, so any call that ends here sends
  // nothing.
  void EnterMethod(std::string_view MethodName) override { Record("Enter", MethodName); }
  void ExitMethod(std::string_view MethodName) override { Record("Exit", MethodName); }
  void ExitMethodCollapse(std::string_view MethodName) override { Record("Collapse", MethodName); }
  // Records and then hands on to the base form; with a null object the base goes on to the
  // one-argument ExitMethod slot.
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

// ExitMethod(nullptr, "C", 1) first reaches the object slot with the result already in the text,
// "C = 1", then the one-argument slot. The object forms of EnterMethod and ExitMethodCollapse are
// not overridden here, so only their one-argument stop shows.
TEST_F(MethodSends, ObjectAndResultFormsGoThroughTheVirtualSlots) {
  TRecordingLogger logger;
  // This logger is not the fixture's Logger(), so it is enabled here.
  logger.SetEnabled(true);
  logger.EnterMethod(nullptr, "A");
  logger.ExitMethodCollapse(nullptr, "B");
  logger.ExitMethod(nullptr, "C", 1);
  logger.ExitMethodCollapse(nullptr, "D", 2);
  EXPECT_EQ(logger.Calls, (std::vector<std::string>{"Enter A", "Collapse B", "ExitObj C = 1",
                                                    "Exit C = 1", "Collapse D = 2"}));
  // Every path ends in a one-argument slot that only records, and this logger was given no
  // connection, so the fixture records nothing.
  EXPECT_TRUE(SentMessages().empty());
}

// The array results would throw if converted; no throw while disabled shows the conversion is
// skipped.
TEST_F(MethodSends, DisabledSendsNothing) {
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
