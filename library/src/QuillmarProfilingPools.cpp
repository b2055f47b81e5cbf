// The profiler pools: claim the first available profiler, grow by one only
// when every profiler is in use, never shrink. Claims take no lock, so
// threads tracing at once do not queue on the pool.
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
  FList.reserve(FList.size() + 1);  // may throw: before the chain changes
  TQuillmarProfiler* added = profiler.get();
  FList.push_back(std::move(profiler));
  // Release: a claim that reaches it sees it made.
  if (FLast != nullptr)
    FLast->FNext.store(added, std::memory_order_release);
  else
    FFirst.store(added, std::memory_order_release);
  FLast = added;
  return *added;
}

TQuillmarProfiler* TQuillmarProfilerPool::FindAvailableProfiler() {
  for (TQuillmarProfiler* p = FFirst.load(std::memory_order_acquire); p != nullptr;
       p = p->FNext.load(std::memory_order_acquire)) {
    if (p->TryClaim()) return p;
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
  // Claimed while it withdraws, so no request uses it meanwhile. None is
  // freed: a claim on another thread may be reading it. One in use keeps
  // its registration for the handle that will release it.
  for (const auto& profiler : FList) {
    if (!profiler->TryClaim()) continue;
    profiler->Withdraw();
    profiler->SetState(psAvailable);
  }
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
