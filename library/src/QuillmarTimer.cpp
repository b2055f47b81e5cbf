// The pooled timer and its handle. Each Stop after a Start sends one
// timing message; AutoStart and AutoStop tie a start and a stop to the
// handle's making and release.
#include <quillmar/QuillmarProfiling.h>

namespace quillmar {

// A second Start while running is ignored, so the first start time stands.
void TQuillmarTimer::Start() noexcept {
  if (FStarted) return;
  FStart = ReadCounter();
  FStarted = true;
}

// A Stop without a Start sends nothing. FStarted is cleared before RequireLogger, so if that
// raises, the timer is still left stopped.
void TQuillmarTimer::Stop() {
  if (!FStarted) return;
  FStop = ReadCounter();
  FStarted = false;
  TQuillmarLogger& logger = RequireLogger("Stop");
  // The message is sent only when the logger allows it, as the elapsed time, " - ", then the
  // description.
  if (logger.SendAllowed())
    logger.SendFmtMsg(qmmTiming, "%s - %s",
                      {FormatElapsedTime(FTimingFormat, FStart, FStop), FDescription});
}

void TQuillmarTimer::Enter() {
  if (FAutoStart) Start();
}

void TQuillmarTimer::Leave() {
  // The base Leave raises when there is no logger, before AutoStop gets to run Stop.
  TQuillmarProfiler::Leave();
  if (FAutoStop) Stop();
}

// Only the timing state and description are cleared; AutoStart, AutoStop and the format are set
// again by the pool on every request.
void TQuillmarTimer::Reset() noexcept {
  FStart = 0;
  FStop = 0;
  FStarted = false;
  FDescription.clear();
}

IQuillmarTimer::IQuillmarTimer(TQuillmarTimer& Timer) noexcept : TProfilerHandle(Timer) {}

// This is null for an empty handle; each wrapper below then does nothing or returns a default.
TQuillmarTimer* IQuillmarTimer::Timer() const noexcept {
  return static_cast<TQuillmarTimer*>(Profiler());
}

void IQuillmarTimer::Start() {
  if (TQuillmarTimer* timer = Timer()) timer->Start();
}

void IQuillmarTimer::Stop() {
  if (TQuillmarTimer* timer = Timer()) timer->Stop();
}

bool IQuillmarTimer::AutoStart() const noexcept { return Timer() ? Timer()->AutoStart() : false; }

void IQuillmarTimer::SetAutoStart(bool Value) noexcept {
  if (TQuillmarTimer* timer = Timer()) timer->SetAutoStart(Value);
}

bool IQuillmarTimer::AutoStop() const noexcept { return Timer() ? Timer()->AutoStop() : false; }

void IQuillmarTimer::SetAutoStop(bool Value) noexcept {
  if (TQuillmarTimer* timer = Timer()) timer->SetAutoStop(Value);
}

TQuillmarTimingFormat IQuillmarTimer::TimingFormat() const noexcept {
  return Timer() ? Timer()->TimingFormat() : tfMilliseconds;
}

void IQuillmarTimer::SetTimingFormat(TQuillmarTimingFormat Value) noexcept {
  if (TQuillmarTimer* timer = Timer()) timer->SetTimingFormat(Value);
}

std::string IQuillmarTimer::Description() const {
  return Timer() ? Timer()->Description() : std::string();
}

void IQuillmarTimer::SetDescription(std::string_view Value) {
  if (TQuillmarTimer* timer = Timer()) timer->SetDescription(Value);
}

}  // namespace quillmar
