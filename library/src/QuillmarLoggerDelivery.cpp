// What a failed delivery does to a logger: it switches the logger off and,
// unless the manager's FailureRetryInterval is 0, lets one send through per
// interval until one is delivered again. Both turns are reported once to the
// system log.
#include <quillmar/QuillmarLogger.h>

#include <chrono>
#include <string>

#include "platform/Clock.h"

namespace quillmar {
namespace {

std::int64_t Nanoseconds(std::chrono::milliseconds Value) noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Value).count();
}

std::string DispatcherText(const TQuillmarConnection* Connection) {
  const std::string address = Connection != nullptr ? Connection->DispatcherAddress() : "";
  return address.empty() ? "the dispatcher" : "the dispatcher at " + address;
}

std::string IntervalText(std::chrono::milliseconds Value) {
  const auto ms = Value.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

bool TQuillmarLogger::RetryDue() const noexcept {
  if (!detail::gManagerEnabled.load(std::memory_order_relaxed)) return false;
  const std::chrono::milliseconds interval = detail::Manager().FailureRetryInterval();
  const std::int64_t now = detail::SteadyNanoseconds();
  std::int64_t due = FRetryAt.load(std::memory_order_relaxed);
  // Moving the next retry on lets exactly one thread through per interval.
  if (interval.count() > 0 && now >= due &&
      FRetryAt.compare_exchange_strong(due, now + Nanoseconds(interval),
                                       std::memory_order_relaxed))
    return true;
  FLostSends.fetch_add(1, std::memory_order_relaxed);
  return false;
}

void TQuillmarLogger::DeliveryFailed(const TQuillmarConnection* Connection) noexcept {
  const std::chrono::milliseconds interval = detail::Manager().FailureRetryInterval();
  if (interval.count() == 0) {
    SetEnabled(false);  // off until the application says otherwise
    return;
  }
  FRetryAt.store(detail::SteadyNanoseconds() + Nanoseconds(interval), std::memory_order_relaxed);
  std::uint8_t state = kOn;
  if (FState.compare_exchange_strong(state, kFailed, std::memory_order_relaxed)) {
    FLostSends.store(1, std::memory_order_relaxed);
    ReportDelivery("Messages cannot be delivered to " + DispatcherText(Connection) +
                       "; the logger is off and tries again every " + IntervalText(interval) + ".",
                   etWarning);
  } else if (state == kFailed) {
    FLostSends.fetch_add(1, std::memory_order_relaxed);  // a retry, or a send under way
  }
  // Off: the application switched it off meanwhile, and it stays off.
}

void TQuillmarLogger::DeliveryRecovered(const TQuillmarConnection* Connection) noexcept {
  std::uint8_t state = kFailed;
  // The application may have decided meanwhile; its word stands.
  if (!FState.compare_exchange_strong(state, kOn, std::memory_order_relaxed)) return;
  const std::uint64_t lost = FLostSends.exchange(0, std::memory_order_relaxed);
  ReportDelivery("Messages are delivered to " + DispatcherText(Connection) +
                     " again; messages not delivered meanwhile: " + std::to_string(lost) + ".",
                 etInfo);
}

void TQuillmarLogger::ReportDelivery(std::string_view Msg,
                                     TQMEventLogEntryType EntryType) noexcept {
  try {
    GetEventLog().WriteEntry(Msg, EntryType, 0, 0);
  } catch (...) {
    // A log that refuses the source has nowhere else to go; sending goes on.
  }
}

}  // namespace quillmar
