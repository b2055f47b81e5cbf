// The expression's parsing and arithmetic at their edges. Its logger is
// off: the traces are checked with the calculator.
#include "Expression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quillmar::demo {
namespace {

struct Case {
  const char* Name;
  const char* Formula;
  std::int32_t Result;
};

// Parses and evaluates one formula with the logger switched off; any exception from Parse or
// Evaluate reaches the caller.
std::int32_t Calculate(const char* Formula) {
  TExpression e;
  e.qmExpression().SetEnabled(false);
  e.Parse(Formula);
  return e.Evaluate();
}

TEST(Expression, ResultsThatFitAreExact) {
  // Cases with the escaped operator are divisions, as their names say, and -7 by 2 truncates
  // toward zero to -3. 46341 x 46340 is 2147441940 and fits, while 46341 squared, 2147488281,
  // would not. The smallest value is reached both by subtraction and as the literal -2147483648,
  // which parses although 2147483648 is refused.
  const Case kCases[] = {
      {"sum", "12 + 7", 19},
      {"negative first operand", "-3 + 1", -2},
      {"negative second operand", "5 - -5", 10},
      {"truncating division", "-7 \xC3\xB7 2", -3},
      {"the smallest value", "-2147483647 - 1", INT32_MIN},
      {"the smallest value divided by one", "-2147483648 \xC3\xB7 1", INT32_MIN},
      {"the largest product", "46341 x 46340", 2147441940},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Calculate(c.Formula), c.Result);
  }
}

TEST(Expression, ResultsOutside32BitsAreInvalidFormulas) {
  // Every true result here is outside int32: 65536 x 65536 is 2^32, and -2147483648 times or
  // divided by -1 is 2^31. Each must raise EInvalidFormula instead of wrapping, while division by
  // zero raises its own type.
  for (const char* formula : {"2147483647 + 1", "-2147483648 - 1", "65536 x 65536",
                              "-2147483648 x -1", "-2147483648 \xC3\xB7 -1"}) {
    SCOPED_TRACE(formula);
    try {
      Calculate(formula);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidFormula& e) {
      EXPECT_EQ(e.Message(), "Invalid Formula");
    }
  }
  EXPECT_THROW(Calculate("1 \xC3\xB7 0"), EDivByZero);
}

TEST(Expression, AnythingButNumberBlankOperatorBlankNumberIsRejected) {
  // Exactly one blank must stand on each side of the operator, with none before or after the
  // formula; hexadecimal operands and operands above 2147483647 are refused as well.
  for (const char* formula : {"", "12+7", "12 +", "12 + ", "a + 1", "1 + b", "1 / 2", "1 X 2",
                              " 1 + 2", "1 + 2 ", "2147483648 + 1", "1 + 0x10"}) {
    SCOPED_TRACE(formula);
    TExpression e;
    e.qmExpression().SetEnabled(false);
    try {
      e.Parse(formula);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidFormula& error) {
      EXPECT_EQ(error.Message(), "Formula not in form: <num><operator><num>");
    }
  }
}

TEST(Expression, AnOperatorOutsideTheFourIsAnInvalidFormula) {
  TExpression e;
  e.qmExpression().SetEnabled(false);
  // 4 is cast in past the four operators, so Evaluate must throw instead of choosing one.
  e.SetOperator(static_cast<TExpressionOperator>(4));
  EXPECT_THROW(e.Evaluate(), EInvalidFormula);
}

TEST(Expression, TheLoggerIsTheExpressionCategoryInLightOrange) {
  // Unlike the other expressions here, this one keeps its logger as constructed.
  TExpression e;
  EXPECT_EQ(e.qmExpression().Category(), "Expression");
  EXPECT_EQ(e.qmExpression().CategoryColor(), static_cast<TColor>(0x009BD7FF));
}

}  // namespace
}  // namespace quillmar::demo
