// The calculator driven with mouse clicks, checked on the messages the
// recording dispatcher received from its two loggers.
#include "CalculatorPanel.h"
#include "Expression.h"
#include "MessageRows.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>
#include <quillmar/rtl/FormatSettings.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quillmar::demo {

// The window the "=" trace names.
class TfrmMain : public QWidget {
  Q_OBJECT
};

namespace {

using test::TMessageRow;
using Rows = std::vector<TMessageRow>;

// These are the category names of the calculator's logger and of the expression's logger, as
// carried by each row.
const std::string C = "Calculator";
const std::string E = "Expression";

// The keys' traces, as each digit and operator button sends them.
Rows Digit(const std::string& Key, const std::string& Formula) {
  return {{C, qmmEnterMethod, "btnNumbersClick"},
          {C, qmmType25, Key + " Clicked"},
          {C, qmmInfo, "Formula = " + Formula},
          {C, qmmExitMethod, "btnNumbersClick"}};
}
Rows Operator(const std::string& Key, const std::string& Formula) {
  return {{C, qmmEnterMethod, "btnOperatorsClick"},
          {C, qmmType28, Key + " Clicked"},
          {C, qmmInfo, "Formula = " + Formula},
          {C, qmmExitMethod, "btnOperatorsClick"}};
}
// The expression's traces of a formula that parses and evaluates.
Rows ParseTrace(const std::string& Formula, const std::string& A1, const std::string& Op,
                const std::string& A2) {
  return {{E, qmmEnterMethod, "TExpression.Parse"},
          {E, qmmScratchPad, "Parse: Formula@" + Formula},
          {E, qmmInfo, "Argument1 = " + A1},
          {E, qmmInfo, "Operator = " + Op},
          {E, qmmInfo, "Argument2 = " + A2},
          {E, qmmExitMethod, "TExpression.Parse"}};
}
Rows EvaluateTrace(const std::string& Result) {
  return {{E, qmmEnterMethod, "TExpression.Evaluate"},
          {E, qmmExitMethod, "TExpression.Evaluate = " + Result}};
}
// Rows are appended by value, so expected traces can be built from pieces in the order they are
// sent.
Rows operator+(Rows A, const Rows& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

class CalculatorPanel : public ::testing::Test {
 protected:
  // FFake is declared before FEnv, so it exists when FEnv is built from it. FSaved keeps the
  // current format settings before they are switched to United States ones.
  CalculatorPanel() : FEnv(FFake), FSaved(FormatSettings()) {
    SetFormatSettings(TFormatSettings::UnitedStates());
    // Both loggers use the manager's connection, so one link keeps the order.
    QuillmarManager->UseConnection(std::make_unique<TQuillmarCopyDataConnection>());
    FCalculator.SetCategory("Calculator");
    FWindow.setObjectName("frmMain");
    // The panel is parented to FWindow, which deletes it. FPanel stays a plain observing pointer.
    FPanel = new TCalculatorPanel(FCalculator, &FWindow, &FWindow);
    // Errors are recorded here instead of opening a box, so tests can count them without a modal
    // dialog.
    FPanel->SetErrorBox([this](QWidget*, const QString& Text) { FErrors.push_back(Text); });
    FWindow.show();
  }
  ~CalculatorPanel() override {
    // The connection is replaced again and the format settings restored, so the next test starts
    // with neither carried over.
    QuillmarManager->UseConnection(std::make_unique<TQuillmarCopyDataConnection>());
    SetFormatSettings(FSaved);
  }

  void Press(std::initializer_list<const char*> Keys) {
    for (const char* key : Keys) {
      QAbstractButton* button = FPanel->Button(QString::fromUtf8(key));
      // If a key is not found, the assertion ends Press early, and the test continues from there.
      ASSERT_NE(button, nullptr) << key;
      QTest::mouseClick(button, Qt::LeftButton);
    }
  }
  // A check box toggles when its indicator, at the left, is clicked.
  static void Toggle(QCheckBox* Box) {
    // The click lands 6 pixels from the left edge at mid-height, where the indicator sits.
    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
  }
  Rows Received() const { return test::MessageRows(FFake); }
  std::string Formula() const { return FPanel->FormulaEdit()->text().toStdString(); }
  Rows Equals(const std::string& Formula) const {
    // The "=" handler opens with its method entry and the formula text. Parse and evaluate rows
    // follow, and EqualsEnd closes it.
    return {{C, qmmEnterMethod, "TfrmMain( frmMain ).btnEqualsClick"},
            {C, qmmInfo, "Formula Text = " + Formula}};
  }
  static Rows EqualsEnd() {
    return {{C, qmmExitMethod, "TfrmMain( frmMain ).btnEqualsClick"}, {C, qmmSeparator, ""}};
  }

  test::FakeDispatcher FFake;
  test::ScopedDispatcherSocket FEnv;
  TFormatSettings FSaved;
  TQuillmarLogger FCalculator;
  TfrmMain FWindow;
  TCalculatorPanel* FPanel;
  std::vector<QString> FErrors;
};

TEST_F(CalculatorPanel, TwelvePlusSevenTracesEveryStepOfBothLoggers) {
  Press({"1", "2", "+", "7", "="});
  // The object row and the result are sent by the calculator logger, between the expression's
  // parse and evaluate traces.
  const Rows expression = ParseTrace("12 + 7", "12", "eoAdd", "7") +
                          Rows{{C, qmmInfo, "Current Expression: Exp"}} + EvaluateTrace("19") +
                          Rows{{C, qmmInfo, "Result = 19"}};
  EXPECT_EQ(Received(), Digit("1", "1") + Digit("2", "12") + Operator("+", "12 + ") +
                            Digit("7", "12 + 7") + Equals("12 + 7") + expression + EqualsEnd());
  EXPECT_EQ(Formula(), "19");
  EXPECT_TRUE(FErrors.empty());

  // The object send lists the published operands; the traces name their
  // classes; each logger carries its own colours.
  const std::vector<TQuillmarMessage> sent = test::SentMessages(FFake);
  const auto find = [&](const std::string& Text) {
    for (const auto& m : sent)
      if (m.MsgText() == Text) return m;
    return TQuillmarMessage();
  };
  const TQuillmarMessage object = find("Current Expression: Exp");
  EXPECT_EQ(object.MsgContent(), qmmObject);
  EXPECT_EQ(object.TypeName(), "TExpression");
  // The published operands come out in name order, each line ending in CRLF.
  EXPECT_EQ(object.Details(), "Argument1=12\r\nArgument2=7\r\nOperator=eoAdd\r\n");
  EXPECT_EQ(find("TfrmMain( frmMain ).btnEqualsClick").TypeName(), "TfrmMain");
  EXPECT_EQ(find("TExpression.Parse").CategoryColor(), static_cast<TColor>(0x009BD7FF));
}

TEST_F(CalculatorPanel, ResultsFeedTheNextFormula) {
  struct Case {
    const char* Name;
    std::initializer_list<const char*> Keys;
    const char* Result;
  };
  // The cases run in turn on the same panel, so each starts from the previous result. "C" clears
  // it. The third case starts from -3: pressing "+" and "1" gives "-3 + 1", which is -2.
  const Case kCases[] = {
      {"division drops the fraction", {"7", "\xC3\xB7", "2", "="}, "3"},
      {"two minus five", {"C", "2", "-", "5", "="}, "-3"},
      {"a negative first operand", {"+", "1", "="}, "-2"},
      {"product", {"C", "4", "0", "x", "6", "="}, "240"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    Press(c.Keys);
    EXPECT_EQ(Formula(), c.Result);
  }
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(CalculatorPanel, AnEmptyFormulaSendsOnlyTheFrame) {
  // With an empty formula, "=" sends only its opening and closing rows. No parse is traced.
  Press({"="});
  EXPECT_EQ(Received(), Equals("") + EqualsEnd());
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(CalculatorPanel, ClearSendsANoteAndEmptiesTheFormula) {
  Press({"5", "C"});
  // "C" sends a single note, without entry or exit rows.
  EXPECT_EQ(Received(), (Digit("5", "5") + Rows{{C, qmmNote, "Clearing results"}}));
  EXPECT_EQ(Formula(), "");
}

// Each failure is sent as an exception by the calculator, shows the error
// box once and leaves the formula as it was. Parse traces its exit on the
// way out; Evaluate does not.
TEST_F(CalculatorPanel, FailuresAreSentAndShownAndKeepTheFormula) {
  const Rows parseEnter = {{E, qmmEnterMethod, "TExpression.Parse"}};
  const Rows parseExit = {{E, qmmExitMethod, "TExpression.Parse"}};
  const Rows evaluateEnter = {{C, qmmInfo, "Current Expression: Exp"},
                              {E, qmmEnterMethod, "TExpression.Evaluate"}};
  struct Case {
    const char* Name;
    const char* Formula;
    Rows Expression;
    const char* Exception;
    const char* Class;
  };
  // "12 + " fails after the operator and "8 / 2" fails after the first argument, both inside
  // Parse. Division by zero and 2147483647 + 1 pass Parse and fail in Evaluate. 2147483647 is the
  // largest 32-bit int, so adding 1 overflows.
  const Case kCases[] = {
      {"operand missing", "12 + ",
       parseEnter + Rows{{E, qmmScratchPad, "Parse: Formula@12 + "},
                         {E, qmmInfo, "Argument1 = 12"},
                         {E, qmmInfo, "Operator = eoAdd"}} + parseExit,
       "Formula not in form: <num><operator><num>", "EInvalidFormula"},
      {"slash is no operator", "8 / 2",
       parseEnter + Rows{{E, qmmScratchPad, "Parse: Formula@8 / 2"}, {E, qmmInfo, "Argument1 = 8"}} +
           parseExit,
       "Formula not in form: <num><operator><num>", "EInvalidFormula"},
      {"division by zero", "5 \xC3\xB7 0",
       ParseTrace("5 \xC3\xB7 0", "5", "eoDivide", "0") + evaluateEnter, "Division by zero",
       "EDivByZero"},
      {"sum overflows", "2147483647 + 1",
       ParseTrace("2147483647 + 1", "2147483647", "eoAdd", "1") + evaluateEnter, "Invalid Formula",
       "EInvalidFormula"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // The frames and recorded errors are reset on each pass, so each case sees only its own
    // messages.
    FFake.ClearFrames();
    FErrors.clear();
    // The formula is set directly, bypassing the keys, so no digit or operator traces come before
    // "=".
    FPanel->FormulaEdit()->setText(QString::fromUtf8(c.Formula));
    Press({"="});
    EXPECT_EQ(Received(), (Equals(c.Formula) + c.Expression +
                           Rows{{C, qmmException, c.Exception}} + EqualsEnd()));
    for (const TQuillmarMessage& m : test::SentMessages(FFake)) {
      if (m.MsgType() == qmmException) {
        EXPECT_EQ(m.TypeName(), c.Class);
      }
    }
    // Exactly one error box per failure, always with the same text, whatever the cause.
    EXPECT_EQ(FErrors, std::vector<QString>{"Invalid Formula. Please try again."});
    EXPECT_EQ(Formula(), c.Formula);
  }
}

TEST_F(CalculatorPanel, EachCheckBoxSilencesItsOwnLoggerOnly) {
  Toggle(FPanel->ExpressionEnabled());
  ASSERT_FALSE(FPanel->ExpressionEnabled()->isChecked());
  Press({"3", "x", "4", "="});
  // With the expression logger off, its parse and evaluate rows vanish, while the calculator's
  // rows remain. 3 x 4 still gives 12.
  EXPECT_EQ(Received(), (Digit("3", "3") + Operator("x", "3 x ") + Digit("4", "3 x 4") +
                         Equals("3 x 4") +
                         Rows{{C, qmmInfo, "Current Expression: Exp"}, {C, qmmInfo, "Result = 12"}} +
                         EqualsEnd()));

  FFake.ClearFrames();
  // The expression logger is switched back on and the calculator logger off. "+ 1" then continues
  // from 12, and only Expression rows are sent for 12 + 1 = 13.
  Toggle(FPanel->ExpressionEnabled());
  Toggle(FPanel->CalculatorEnabled());
  // Unticking the box clears the logger's Enabled flag, and ticking it again sets the flag.
  ASSERT_FALSE(FCalculator.Enabled());
  Press({"+", "1", "="});
  EXPECT_EQ(Received(), ParseTrace("12 + 1", "12", "eoAdd", "1") + EvaluateTrace("13"));
  EXPECT_EQ(Formula(), "13");
  Toggle(FPanel->CalculatorEnabled());
  EXPECT_TRUE(FCalculator.Enabled());
}

}  // namespace
}  // namespace quillmar::demo

#include "CalculatorPanel_test.moc"
