/*
 * Builds the calculator widget and traces what the user does with it through the Calculator
 * logger. Digit and operator buttons append their captions to the formula line edit, with each
 * operator between single spaces, so the text takes the "<num> <sign> <num>" form that
 * TExpression::Parse reads. "=" traces its entry and exit under the window's name, parses and
 * evaluates the formula in a fresh TExpression, and writes the result back into the edit. A
 * failure is logged and shown through FErrorBox. One check box switches the Calculator logger at
 * once; the other is read on each "=".
 */
#include "CalculatorPanel.h"

#include "Expression.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/qt/Reflection.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace quillmar::demo {
namespace {

// Caption, object name and grid cell (row, column) of one keypad button.
struct TKey {
  const char* Caption;
  const char* Name;
  int Row;
  int Column;
};

// A keypad of digits with the operators down the right-hand side.
const TKey kDigits[] = {
    {"7", "btn7", 0, 0}, {"8", "btn8", 0, 1}, {"9", "btn9", 0, 2}, {"4", "btn4", 1, 0},
    {"5", "btn5", 1, 1}, {"6", "btn6", 1, 2}, {"1", "btn1", 2, 0}, {"2", "btn2", 2, 1},
    {"3", "btn3", 2, 2}, {"0", "btn0", 3, 0},
};
// The operators fill column 3. With "C" at row 3 column 1 and "=" at row 3 column 2, the bottom
// row reads 0, C, =, +.
const TKey kOperators[] = {
    {"\xC3\xB7", "btnDivide", 0, 3}, {"x", "btnMultiply", 1, 3},
    {"-", "btnSubtract", 2, 3},      {"+", "btnAdd", 3, 3},
};

std::string Utf8(const QString& Text) { return Text.toUtf8().toStdString(); }

// The window's class as the design names it: no namespaces.
std::string_view BareClassName(std::string_view Name) {
  // "quillmar::demo::TfrmMain" gives "TfrmMain"; a name without "::" is returned whole.
  const auto colons = Name.rfind("::");
  return colons == std::string_view::npos ? Name : Name.substr(colons + 2);
}

}  // namespace

TCalculatorPanel::TCalculatorPanel(TQuillmarLogger& Calculator, QWidget* Window, QWidget* Parent)
    : QWidget(Parent), FCalculator(Calculator), FWindow(Window) {
  // The default box is set before any button exists; SetErrorBox may replace it later.
  FErrorBox = [](QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Error"), text, QMessageBox::Ok);
  };
  BuildLayout();
}

void TCalculatorPanel::BuildLayout() {
  auto* column = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Formula and Results"), this);
  FFormula = new QLineEdit(this);
  FFormula->setObjectName(QStringLiteral("edtFormula"));
  label->setBuddy(FFormula);
  column->addWidget(label);
  column->addWidget(FFormula);

  auto* keys = new QGridLayout;
  for (const TKey& k : kDigits) {
    QAbstractButton* b = AddButton(QString::fromUtf8(k.Caption), QString::fromLatin1(k.Name));
    // The lambda reads the button's caption when it is clicked, so the text appended is what the
    // button shows.
    connect(b, &QAbstractButton::clicked, this, [this, b] { NumberClicked(b->text()); });
    keys->addWidget(b, k.Row, k.Column);
  }
  for (const TKey& k : kOperators) {
    QAbstractButton* b = AddButton(QString::fromUtf8(k.Caption), QString::fromLatin1(k.Name));
    connect(b, &QAbstractButton::clicked, this, [this, b] { OperatorClicked(b->text()); });
    keys->addWidget(b, k.Row, k.Column);
  }
  QAbstractButton* equals = AddButton(QStringLiteral("="), QStringLiteral("btnEquals"));
  connect(equals, &QAbstractButton::clicked, this, &TCalculatorPanel::EqualsClicked);
  keys->addWidget(equals, 3, 2);
  QAbstractButton* clear = AddButton(QStringLiteral("C"), QStringLiteral("btnClear"));
  connect(clear, &QAbstractButton::clicked, this, &TCalculatorPanel::ClearClicked);
  keys->addWidget(clear, 3, 1);
  column->addLayout(keys);

  FCalculatorEnabled = new QCheckBox(QStringLiteral("qmCalculator.Enabled"), this);
  FCalculatorEnabled->setObjectName(QStringLiteral("chkCalculatorEnabled"));
  // setChecked does not emit clicked, so starting checked leaves the logger's enabled state as it
  // was; only the user's clicks switch it.
  FCalculatorEnabled->setChecked(true);
  // Set at once: the box is the logger's switch.
  connect(FCalculatorEnabled, &QCheckBox::clicked, this,
          [this](bool checked) { FCalculator.SetEnabled(checked); });
  // This box has no handler; Evaluate reads it on each "=".
  FExpressionEnabled = new QCheckBox(QStringLiteral("qmExpression.Enabled"), this);
  FExpressionEnabled->setObjectName(QStringLiteral("chkExpressionEnabled"));
  FExpressionEnabled->setChecked(true);
  column->addWidget(FCalculatorEnabled);
  column->addWidget(FExpressionEnabled);
  column->addStretch();
}

QAbstractButton* TCalculatorPanel::AddButton(const QString& Caption, const QString& Name) {
  auto* button = new QPushButton(Caption, this);
  button->setObjectName(Name);
  return button;
}

QAbstractButton* TCalculatorPanel::Button(const QString& Caption) const {
  // Check boxes are buttons too, so only push buttons count. The first match is returned.
  for (QAbstractButton* b : findChildren<QAbstractButton*>())
    if (b->text() == Caption && qobject_cast<QPushButton*>(b) != nullptr) return b;
  return nullptr;
}

void TCalculatorPanel::NumberClicked(const QString& Caption) {
  FCalculator.EnterMethod("btnNumbersClick");
  FCalculator.Send(qmmType25, Utf8(Caption) + " Clicked");
  // After "7", "+" and "8" the text reads "7 + 8".
  FFormula->setText(FFormula->text() + Caption);
  FCalculator.Send("Formula", Utf8(FFormula->text()));
  FCalculator.ExitMethod("btnNumbersClick");
}

void TCalculatorPanel::OperatorClicked(const QString& Caption) {
  FCalculator.EnterMethod("btnOperatorsClick");
  FCalculator.Send(qmmType28, Utf8(Caption) + " Clicked");
  FFormula->setText(FFormula->text() + ' ' + Caption + ' ');
  FCalculator.Send("Formula", Utf8(FFormula->text()));
  FCalculator.ExitMethod("btnOperatorsClick");
}

void TCalculatorPanel::EqualsClicked() {
  SendWindowMethod(qmmEnterMethod, "btnEqualsClick");
  const QString formula = FFormula->text();
  FCalculator.Send("Formula Text", Utf8(formula));
  // An empty formula is not parsed, but the entry, the exit and the separator are still traced.
  if (!formula.isEmpty()) Evaluate(formula);
  SendWindowMethod(qmmExitMethod, "btnEqualsClick");
  FCalculator.AddSeparator();
}

void TCalculatorPanel::ClearClicked() {
  FCalculator.SendNote("Clearing results");
  FFormula->clear();
}

void TCalculatorPanel::Evaluate(const QString& Formula) {
  try {
    TExpression expression;
    // Set before Parse so that Parse's own traces already follow the box.
    expression.qmExpression().SetEnabled(FExpressionEnabled->isChecked());
    expression.Parse(Utf8(Formula));
    FCalculator.Send("Current Expression: Exp", &expression);
    const std::int32_t value = expression.Evaluate();
    // The result replaces the formula, so a following operator continues from it: "15" then "+"
    // gives "15 + ".
    FFormula->setText(QString::number(value));
    FCalculator.Send("Result", value);
  } catch (const std::exception& e) {
    FCalculator.SendException(e);
    FErrorBox(this, QStringLiteral("Invalid Formula. Please try again."));
  }
}

// The window is a QObject, not one of ours, so its trace text is made here
// the way the logger makes it for a named component.
void TCalculatorPanel::SendWindowMethod(std::int32_t MsgType, std::string_view MethodName) {
  // With no window the logger's plain method trace is used, and any type other than qmmEnterMethod
  // counts as an exit.
  if (FWindow == nullptr) {
    if (MsgType == qmmEnterMethod)
      FCalculator.EnterMethod(MethodName);
    else
      FCalculator.ExitMethod(MethodName);
    return;
  }
  const std::string className(BareClassName(qt::Reflect(FWindow).ClassName()));
  std::string text = className;
  // An unnamed window gives "TfrmMain.btnEqualsClick", with no parentheses.
  if (!FWindow->objectName().isEmpty()) text += "( " + Utf8(FWindow->objectName()) + " )";
  text += '.';
  text += MethodName;
  FCalculator.SendMsgDetails(MsgType, qmmText, text, std::span<const std::string>(), className);
}

}  // namespace quillmar::demo
