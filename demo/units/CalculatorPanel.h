// TCalculatorPanel: the traced four-function calculator of the method-
// tracing page. Button handlers log through the window's Calculator
// logger; each "=" parses and evaluates a fresh TExpression, whose own
// logger is on when the "qmExpression.Enabled" box is checked.
//
//   auto* calc = new TCalculatorPanel(*qmCalculator, mainWindow, page);
//
// Children, by object name: edtFormula (under the label "Formula and
// Results"), btn0 ... btn9, btnDivide "÷", btnMultiply "x", btnSubtract
// "-", btnAdd "+", btnEquals "=", btnClear "C", and the check boxes
// chkCalculatorEnabled "qmCalculator.Enabled" and chkExpressionEnabled
// "qmExpression.Enabled" (both checked).
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string_view>

class QAbstractButton;
class QCheckBox;
class QLineEdit;

// Only declared: moc does not read the library's headers.
namespace quillmar {
class TQuillmarLogger;
}

namespace quillmar::demo {

class TCalculatorPanel : public QWidget {
  Q_OBJECT

 public:
  // Window names "=" in its trace ("TfrmMain( frmMain ).btnEqualsClick":
  // its class name without namespaces and its object name); null leaves
  // the object out. Calculator and Window must outlive the panel.
  TCalculatorPanel(TQuillmarLogger& Calculator, QWidget* Window, QWidget* Parent = nullptr);

  QLineEdit* FormulaEdit() const noexcept { return FFormula; }
  // The button with that caption ("7", "÷", "=", "C", ...), or null.
  QAbstractButton* Button(const QString& Caption) const;
  QCheckBox* CalculatorEnabled() const noexcept { return FCalculatorEnabled; }
  QCheckBox* ExpressionEnabled() const noexcept { return FExpressionEnabled; }

  // Shows "Invalid Formula. Please try again." after a failed "=". The
  // default is a modal error box with an OK button; tests put a recorder
  // in its place.
  using TErrorBox = std::function<void(QWidget* Parent, const QString& Text)>;
  void SetErrorBox(TErrorBox Value) { FErrorBox = std::move(Value); }

 private:
  void BuildLayout();
  QAbstractButton* AddButton(const QString& Caption, const QString& Name);
  void NumberClicked(const QString& Caption);
  void OperatorClicked(const QString& Caption);
  void EqualsClicked();
  void ClearClicked();
  void Evaluate(const QString& Formula);
  void SendWindowMethod(std::int32_t MsgType, std::string_view MethodName);

  TQuillmarLogger& FCalculator;
  QWidget* FWindow;
  QLineEdit* FFormula = nullptr;
  QCheckBox* FCalculatorEnabled = nullptr;
  QCheckBox* FExpressionEnabled = nullptr;
  TErrorBox FErrorBox;
};

}  // namespace quillmar::demo
