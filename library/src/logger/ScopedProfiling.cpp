// The logger's scoped tracers and timers: requests to the process-wide
// pools with this logger.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarProfiling.h>

#include "QuillmarProfilingUnit.h"

namespace quillmar {
namespace {

TQuillmarMethodTracerPool& Tracers() { return detail::TProfilingUnit::Instance().Tracers; }
TQuillmarTimerPool& Timers() { return detail::TProfilingUnit::Instance().Timers; }

}  // namespace

IQuillmarMethodTracer TQuillmarLogger::TraceMethod(std::string_view MethodName,
                                                   TQuillmarTraceMethodOption Option,
                                                   TQuillmarTimingFormat TimingFormat) {
  return Tracers().RequestProfiler(this, nullptr, MethodName, Option, TimingFormat, false);
}

IQuillmarMethodTracer TQuillmarLogger::TraceMethod(const TObject* Obj, std::string_view MethodName,
                                                   TQuillmarTraceMethodOption Option,
                                                   TQuillmarTimingFormat TimingFormat) {
  return Tracers().RequestProfiler(this, Obj, MethodName, Option, TimingFormat, false);
}

IQuillmarMethodTracer TQuillmarLogger::TraceMethodCollapse(std::string_view MethodName,
                                                           TQuillmarTraceMethodOption Option,
                                                           TQuillmarTimingFormat TimingFormat) {
  return Tracers().RequestProfiler(this, nullptr, MethodName, Option, TimingFormat, true);
}

IQuillmarMethodTracer TQuillmarLogger::TraceMethodCollapse(const TObject* Obj,
                                                           std::string_view MethodName,
                                                           TQuillmarTraceMethodOption Option,
                                                           TQuillmarTimingFormat TimingFormat) {
  return Tracers().RequestProfiler(this, Obj, MethodName, Option, TimingFormat, true);
}

IQuillmarTimer TQuillmarLogger::Timer(std::string_view Description,
                                      TQuillmarTimingFormat TimingFormat, bool AutoStart,
                                      bool AutoStop) {
  return Timers().RequestProfiler(this, Description, AutoStart, AutoStop, TimingFormat);
}

}  // namespace quillmar
