/*
 * Parses a formula of the form "<num> <sign> <num>" into two 32-bit integers and an operator, then
 * evaluates it with overflow checks. Each TExpression owns its logger, which traces the entry and
 * exit of Parse and Evaluate and each part as it is parsed. TExitTrace makes Parse's exit trace
 * happen even when Parse throws. Evaluate works on the values stored by the last Parse.
 */
#include "Expression.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace quillmar::demo {

QUILLMAR_PUBLISHED(TExpression, TObject,
  QUILLMAR_PROPERTY(Argument1, &TExpression::Argument1, &TExpression::SetArgument1)
  QUILLMAR_PROPERTY(Operator, &TExpression::Operator, &TExpression::SetOperator)
  QUILLMAR_PROPERTY(Argument2, &TExpression::Argument2, &TExpression::SetArgument2))

namespace {

constexpr TColor kLightOrange = static_cast<TColor>(0x009BD7FF);

// Traces the exit however Parse leaves.
class TExitTrace {
 public:
  TExitTrace(TQuillmarLogger& Logger, const TObject* Obj, std::string_view Method)
      : FLogger(Logger), FObj(Obj), FMethod(Method) {}
  // Runs both on return and during unwinding, so Parse's exit is traced on every path.
  ~TExitTrace() {
    // A trace that cannot be sent must not replace what Parse raised.
    try {
      FLogger.ExitMethod(FObj, FMethod);
    } catch (...) {
    }
  }
  TExitTrace(const TExitTrace&) = delete;
  TExitTrace& operator=(const TExitTrace&) = delete;

 private:
  TQuillmarLogger& FLogger;
  const TObject* FObj;
  std::string_view FMethod;
};

// Thrown only inside Parse, which turns it into EInvalidFormula before leaving.
struct TBadFormula {};

std::int32_t ParseInteger(std::string_view Text) {
  std::int32_t value = 0;
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, value);
  // The whole text must be a number within int32 range: "12a", " 12", "+12" and "3000000000" all
  // fail, while "-5" passes.
  if (Text.empty() || ec != std::errc() || ptr != end) throw TBadFormula{};
  return value;
}

// The length in bytes of the UTF-8 character that starts Text.
std::size_t CharLength(std::string_view Text) {
  const auto lead = static_cast<unsigned char>(Text.front());
  // The length comes from the lead byte and is capped at what remains, so a cut-short character
  // never reaches past the end. Text must not be empty.
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, Text.size());
}

TExpressionOperator OperatorFor(std::string_view Sign) {
  if (Sign == "+") return eoAdd;
  if (Sign == "-") return eoSubtract;
  if (Sign == "x") return eoMultiply;
  if (Sign == kDivideSign) return eoDivide;
  throw EInvalidExpressionOperator("Invalid Operator");
}

}  // namespace

TExpression::TExpression() : FLogger(std::make_unique<TQuillmarLogger>()) {
  FLogger->SetCategory("Expression");
  FLogger->SetCategoryColor(kLightOrange);
}

TExpression::~TExpression() = default;

void TExpression::Parse(std::string_view Formula) {
  FLogger->EnterMethod(this, "Parse");
  // Declared right after EnterMethod, so every way out of Parse is paired with that entry.
  TExitTrace exit(*FLogger, this, "Parse");
  try {
    FLogger->Write("Parse: Formula", Formula);
    const auto blank = Formula.find(' ');
    // Example "12 + 3": the blank is at index 2, Argument1 is 12, the sign "+" takes one byte, one
    // more byte is skipped, and "3" becomes Argument2. "12 +3" fails because the skipped byte is
    // the "3".
    if (blank == std::string_view::npos) throw TBadFormula{};
    FArgument1 = ParseInteger(Formula.substr(0, blank));
    FLogger->Send("Argument1", FArgument1);

    std::string_view rest = Formula.substr(blank + 1);
    if (rest.empty()) throw TBadFormula{};
    const std::size_t signLength = CharLength(rest);
    FOperator = OperatorFor(rest.substr(0, signLength));
    FLogger->SendEnum("Operator", FOperator);

    // The character after the sign is taken to be the blank; it is skipped
    // unread.
    rest.remove_prefix(signLength);
    if (rest.empty()) throw TBadFormula{};
    rest.remove_prefix(CharLength(rest));
    FArgument2 = ParseInteger(rest);
    FLogger->Send("Argument2", FArgument2);
  } catch (const TBadFormula&) {
    throw EInvalidFormula("Formula not in form: <num><operator><num>");
  } catch (const EInvalidExpressionOperator&) {
    throw EInvalidFormula("Formula not in form: <num><operator><num>");
  }
}

std::int32_t TExpression::Evaluate() {
  FLogger->EnterMethod(this, "Evaluate");
  std::int32_t result = 0;
  bool overflow = false;
  switch (FOperator) {
    // The builtins report overflow, which is checked below, so a wrapped result is never returned.
    // In division, INT32_MIN / -1 is the only such case.
    case eoAdd: overflow = __builtin_add_overflow(FArgument1, FArgument2, &result); break;
    case eoSubtract: overflow = __builtin_sub_overflow(FArgument1, FArgument2, &result); break;
    case eoMultiply: overflow = __builtin_mul_overflow(FArgument1, FArgument2, &result); break;
    case eoDivide:
      if (FArgument2 == 0) throw EDivByZero("Division by zero");
      // The smallest value divided by -1 is the one quotient that does not fit.
      overflow = FArgument2 == -1 && FArgument1 == std::numeric_limits<std::int32_t>::min();
      if (!overflow) result = FArgument1 / FArgument2;
      break;
    default: throw EInvalidFormula("Invalid Formula");
  }
  if (overflow) throw EInvalidFormula("Invalid Formula");
  // Only a successful evaluation traces its exit, together with the result.
  FLogger->ExitMethod(this, "Evaluate", result);
  return result;
}

}  // namespace quillmar::demo
