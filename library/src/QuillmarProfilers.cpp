// What every pooled profiler shares: its errors, its logger registrations
// and the steps of one use (acquire, enter, leave, release).
#include <quillmar/QuillmarProfiling.h>

#include "QuillmarProfilingUnit.h"

#include <algorithm>
#include <exception>
#include <string>

namespace quillmar {

void TQuillmarProfilingObject::RaiseError(std::string_view Msg, std::string_view MethodName) const {
  std::string message(Msg);
  message.append(" (").append(ClassName()).append(".").append(MethodName).append(")");
  ThrowError(std::move(message));
  std::terminate();  // an override of ThrowError that returns breaks its contract
}

void TQuillmarProfilingObject::ThrowError(std::string Message) const {
  throw EQuillmarProfilingException(std::move(Message));
}

namespace {

// Inside a release nothing may escape: a report that fails has nowhere to go.
void ReportToGlobalLogger(const std::exception& E) noexcept {
  try {
    detail::GlobalLogger().SendException(E);
  } catch (...) {
  }
}

}  // namespace

TQuillmarProfiler::~TQuillmarProfiler() { Withdraw(); }

void TQuillmarProfiler::SetLogger(TQuillmarLogger* Value) {
  TQuillmarLogger* old = Logger();
  if (Value == old) return;
  // Only a concurrent destruction of Value could make this stale, and using
  // a logger while another thread destroys it is an error of its own.
  if (old == nullptr && Value == FLastRegistered.load(std::memory_order_acquire)) {
    FLogger.store(Value, std::memory_order_release);
    return;
  }
  std::lock_guard lock(FLock);
  if (old != nullptr) {
    std::erase(FRegistered, old);
    old->RemoveNotifier(this);
    if (FLastRegistered.load(std::memory_order_relaxed) == old)
      FLastRegistered.store(nullptr, std::memory_order_relaxed);
  }
  if (Value != nullptr &&
      std::find(FRegistered.begin(), FRegistered.end(), Value) == FRegistered.end()) {
    FRegistered.reserve(FRegistered.size() + 1);
    Value->AddNotifier(this);
    FRegistered.push_back(Value);
  }
  if (Value != nullptr) FLastRegistered.store(Value, std::memory_order_release);
  FLogger.store(Value, std::memory_order_release);
}

void TQuillmarProfiler::FreeNotify(TQuillmarLogger& Logger) {
  std::lock_guard lock(FLock);
  std::erase(FRegistered, &Logger);
  TQuillmarLogger* expected = &Logger;
  FLastRegistered.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  expected = &Logger;
  FLogger.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

void TQuillmarProfiler::Withdraw() noexcept {
  std::lock_guard lock(FLock);
  for (TQuillmarLogger* logger : FRegistered) logger->RemoveNotifier(this);
  FRegistered.clear();
  FLastRegistered.store(nullptr, std::memory_order_release);
}

TQuillmarLogger& TQuillmarProfiler::RequireLogger(std::string_view MethodName) const {
  TQuillmarLogger* logger = Logger();
  if (logger == nullptr) RaiseError(kTracingCollapsed, MethodName);
  return *logger;
}

void TQuillmarProfiler::Leave() { RequireLogger("Leave"); }

void TQuillmarProfiler::Acquire() {
  if (State() != psReadyToUse) return;
  SetState(psInUse);
  try {
    Enter();
  } catch (...) {
    Abandon();
    throw;
  }
}

void TQuillmarProfiler::Release() noexcept {
  if (State() != psInUse) return;
  try {
    Leave();
  } catch (const std::exception& e) {
    ReportToGlobalLogger(e);
  } catch (...) {
    ReportToGlobalLogger(Exception("Unknown exception"));
  }
  Abandon();
}

void TQuillmarProfiler::Abandon() noexcept {
  Reset();
  FLogger.store(nullptr, std::memory_order_relaxed);
  SetState(psAvailable);  // last: from here on another thread may claim it
}

namespace detail {

void ReleaseProfiler(TQuillmarProfiler& Profiler) noexcept { Profiler.Release(); }

// As a tracer's release would: an entry emptied by its logger's
// destruction is reported, and nothing touches the logger.
void ReleaseStackEntry(std::uint64_t Ticket) noexcept {
  if (TProfilingUnit::Instance().Stack.Withdraw(Ticket) != TQuillmarStack::TWithdrawn::EmptiedEntry)
    return;
  try {
    ReportToGlobalLogger(EQuillmarProfilingException(std::string(kTracingCollapsed) +
                                                     " (TQuillmarMethodTracer.Leave)"));
  } catch (...) {
  }
}

}  // namespace detail

}  // namespace quillmar
