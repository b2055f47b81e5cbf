// The pooled method tracer: enter message when its handle is made; timing
// and exit messages, and its stack entry taken off, when it is released.
#include <quillmar/QuillmarProfiling.h>
#include <quillmar/rtl/Component.h>

#include "QuillmarProfilingUnit.h"

#include <utility>

namespace quillmar {
namespace {

// Unlike the explicit EnterMethod with an object, a tracer writes the name
// part for every component, also an empty name: "TButton(  ).Click".
void QualifyMethodText(const TObject& Obj, std::string& Text) {
  std::string prefix = Obj.ClassName();
  if (const auto* component = dynamic_cast<const TComponent*>(&Obj))
    prefix.append("( ").append(component->Name()).append(" )");
  prefix += '.';
  Text.insert(0, prefix);
}

TQuillmarStack& Stack() { return detail::TProfilingUnit::Instance().Stack; }

}  // namespace

void TQuillmarMethodTracer::Enter() {
  TQuillmarLogger& logger = RequireLogger("Enter");
  if (FOption == tmoTiming) FStart = ReadCounter();
  if (FObj != nullptr) QualifyMethodText(*FObj, FMethodText);
  FTicket = Stack().Push(logger);
  logger.EnterMethod(FMethodText);
}

void TQuillmarMethodTracer::Leave() {
  TQuillmarLogger& logger = RequireLogger("Leave");
  if (FOption == tmoTiming) {
    FStop = ReadCounter();
    if (logger.SendAllowed())
      logger.SendFmtMsg(qmmTiming, "%s - %s",
                        {FormatElapsedTime(FTimingFormat, FStart, FStop), FMethodText});
  }
  if (FCollapse)
    logger.ExitMethodCollapse(FMethodText);
  else
    logger.ExitMethod(FMethodText);
  Stack().Withdraw(std::exchange(FTicket, 0));
}

// Also after a failed Leave, so that no later use sees this use's object
// or text, and the stack keeps no entry for a use that has ended (also one
// emptied because its logger was destroyed).
void TQuillmarMethodTracer::Reset() noexcept {
  if (FTicket != 0) Stack().Withdraw(std::exchange(FTicket, 0));
  FCollapse = false;
  FObj = nullptr;
  FMethodText.clear();  // keeps its capacity for the next use
  FStart = 0;
  FStop = 0;
}

IQuillmarMethodTracer::IQuillmarMethodTracer(TQuillmarMethodTracer& Tracer) noexcept
    : TProfilerHandle(Tracer) {}

TQuillmarMethodTracer* IQuillmarMethodTracer::Tracer() const noexcept {
  return static_cast<TQuillmarMethodTracer*>(Profiler());
}

}  // namespace quillmar
