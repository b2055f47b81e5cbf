// TExpression: one calculator formula, "<num> <operator> <num>", parsed and
// evaluated with every step traced through a logger of its own (category
// "Expression"). Its operands are published, so sending the object lists
// them.
//
//   TExpression e;
//   e.Parse("12 + 7");      // traces the formula, Argument1, Operator, Argument2
//   e.Evaluate();           // 19, traced as TExpression.Evaluate = 19
#pragma once

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Published.h>
#include <quillmar/rtl/TypeInfo.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace quillmar::demo {

QUILLMAR_ENUM(TExpressionOperator, eoAdd, eoSubtract, eoMultiply, eoDivide)

// A formula that is not "<num> <operator> <num>", an operator value outside
// the four, or a result outside 32 bits.
QUILLMAR_DECLARE_EXCEPTION(EInvalidFormula, Exception);
QUILLMAR_DECLARE_EXCEPTION(EInvalidExpressionOperator, Exception);
// An integer division by zero: "Division by zero".
QUILLMAR_DECLARE_EXCEPTION(EDivByZero, Exception);

// The operator characters: "+", "-", "x" and "÷" (U+00F7, UTF-8).
inline constexpr std::string_view kDivideSign = "\xC3\xB7";

class TExpression : public TObject {
 public:
  QUILLMAR_PUBLISHED_CLASS(TExpression)

  TExpression();
  ~TExpression() override;

  std::int32_t Argument1() const noexcept { return FArgument1; }
  void SetArgument1(std::int32_t Value) noexcept { FArgument1 = Value; }
  TExpressionOperator Operator() const noexcept { return FOperator; }
  void SetOperator(TExpressionOperator Value) noexcept { FOperator = Value; }
  std::int32_t Argument2() const noexcept { return FArgument2; }
  void SetArgument2(std::int32_t Value) noexcept { FArgument2 = Value; }

  // Category "Expression", light orange; made with the object.
  TQuillmarLogger& qmExpression() noexcept { return *FLogger; }

  // Reads "<num> <operator> <num>": the decimal integer before the first
  // blank, the one character after it, and the decimal integer from the
  // third character after the blank on. Raises EInvalidFormula "Formula not
  // in form: <num><operator><num>" for anything else. The trace's exit is
  // sent on both ways out.
  void Parse(std::string_view Formula);
  // The operands combined, integer division dropping the fraction. Raises
  // EDivByZero for a zero divisor and EInvalidFormula "Invalid Formula" for
  // an operator outside the four or a result outside 32 bits; then no exit
  // is traced.
  std::int32_t Evaluate();

 private:
  std::int32_t FArgument1 = 0;
  TExpressionOperator FOperator = eoAdd;
  std::int32_t FArgument2 = 0;
  std::unique_ptr<TQuillmarLogger> FLogger;
};

}  // namespace quillmar::demo
