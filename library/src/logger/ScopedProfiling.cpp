// The logger's scoped tracers and timers: requests to the process-wide
// pools with this logger, or for a tracer on a logger that cannot send,
// only an entry on the logger stack.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarProfiling.h>

#include "QuillmarProfilingUnit.h"

namespace quillmar {
namespace {

TQuillmarMethodTracerPool& Tracers() { return detail::TProfilingUnit::Instance().Tracers; }
TQuillmarTimerPool& Timers() { return detail::TProfilingUnit::Instance().Timers; }

}  // namespace

namespace detail {

IQuillmarMethodTracer RequestTracer(TQuillmarLogger& Logger, const TObject* Obj,
                                    std::string_view MethodName,
                                    TQuillmarTraceMethodOption Option,
                                    TQuillmarTimingFormat TimingFormat, bool Collapse) {
  return Tracers().RequestProfiler(&Logger, Obj, MethodName, Option, TimingFormat, Collapse);
}

IQuillmarMethodTracer StackOnlyTracer(TQuillmarLogger& Logger) {
  return IQuillmarMethodTracer(TProfilingUnit::Instance().Stack.Push(Logger));
}

}  // namespace detail

IQuillmarTimer TQuillmarLogger::Timer(std::string_view Description,
                                      TQuillmarTimingFormat TimingFormat, bool AutoStart,
                                      bool AutoStop) {
  return Timers().RequestProfiler(this, Description, AutoStart, AutoStop, TimingFormat);
}

}  // namespace quillmar
