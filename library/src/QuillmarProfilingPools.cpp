// The profiler pools: claim the first available profiler under the pool's
// lock, grow by one only when every profiler is in use, never shrink.
#include <quillmar/QuillmarProfiling.h>

#include <algorithm>

namespace quillmar {

TQuillmarProfilerPool::~TQuillmarProfilerPool() {
  std::lock_guard lock(FLock);
  while (!FList.empty()) FList.pop_back();  // the last first
}

void TQuillmarProfilerPool::Populate(int InitialCount) {
  for (int i = 0; i < InitialCount; ++i) AddProfiler().SetState(psAvailable);
}

int TQuillmarProfilerPool::Count() const {
  std::lock_guard lock(FLock);
  return static_cast<int>(FList.size());
}

int TQuillmarProfilerPool::TotalInUse() const {
  std::lock_guard lock(FLock);
  return static_cast<int>(
      std::count_if(FList.begin(), FList.end(), [](const auto& p) { return p->InUse(); }));
}

TQuillmarProfiler& TQuillmarProfilerPool::AddProfiler() {
  std::unique_ptr<TQuillmarProfiler> profiler = CreateProfiler();
  profiler->SetState(psRequested);
  std::lock_guard lock(FLock);
  FList.push_back(std::move(profiler));
  return *FList.back();
}

TQuillmarProfiler* TQuillmarProfilerPool::FindAvailableProfiler() {
  std::lock_guard lock(FLock);
  for (const auto& profiler : FList) {
    if (!profiler->InUse()) {
      profiler->SetState(psRequested);
      return profiler.get();
    }
  }
  return nullptr;
}

TQuillmarProfiler& TQuillmarProfilerPool::RequestProfiler(TQuillmarLogger* Logger) {
  TQuillmarProfiler* profiler = FindAvailableProfiler();
  if (profiler == nullptr) profiler = &AddProfiler();
  try {
    profiler->SetLogger(Logger);
  } catch (...) {
    profiler->Abandon();
    throw;
  }
  profiler->SetState(psReadyToUse);
  return *profiler;
}

void TQuillmarProfilerPool::ShutDown() noexcept {
  std::lock_guard lock(FLock);
  // Destroying a profiler withdraws its registrations. One in use stays
  // for the handle that will release it.
  std::erase_if(FList, [](const auto& p) { return !p->InUse(); });
}

// ---- Method tracers ----

std::unique_ptr<TQuillmarProfiler> TQuillmarMethodTracerPool::CreateProfiler() const {
  return std::make_unique<TQuillmarMethodTracer>();
}

IQuillmarMethodTracer TQuillmarMethodTracerPool::RequestProfiler(
    TQuillmarLogger* Logger, const TObject* Obj, std::string_view MethodName,
    TQuillmarTraceMethodOption Option, TQuillmarTimingFormat TimingFormat, bool Collapse) {
  auto& tracer =
      static_cast<TQuillmarMethodTracer&>(TQuillmarProfilerPool::RequestProfiler(Logger));
  // Every field is set on every request, so no earlier use shows through.
  tracer.FObj = Obj;
  tracer.FOption = Option;
  tracer.FTimingFormat = TimingFormat;
  tracer.FCollapse = Collapse;
  try {
    tracer.FMethodText.assign(MethodName);
  } catch (...) {
    tracer.Abandon();
    throw;
  }
  tracer.Acquire();
  return IQuillmarMethodTracer(tracer);
}

// ---- Timers ----

std::unique_ptr<TQuillmarProfiler> TQuillmarTimerPool::CreateProfiler() const {
  return std::make_unique<TQuillmarTimer>();
}

IQuillmarTimer TQuillmarTimerPool::RequestProfiler(TQuillmarLogger* Logger,
                                                   std::string_view Description, bool AutoStart,
                                                   bool AutoStop,
                                                   TQuillmarTimingFormat TimingFormat) {
  auto& timer = static_cast<TQuillmarTimer&>(TQuillmarProfilerPool::RequestProfiler(Logger));
  timer.SetAutoStart(AutoStart);
  timer.SetAutoStop(AutoStop);
  timer.SetTimingFormat(TimingFormat);
  try {
    timer.SetDescription(Description);
  } catch (...) {
    timer.Abandon();
    throw;
  }
  timer.Acquire();
  return IQuillmarTimer(timer);
}

}  // namespace quillmar
