// What a failed delivery does to a logger: it switches the logger off and,
// unless the manager's FailureRetryInterval is 0, lets one send through per
// interval until one is delivered again. Both turns are reported once to the
// system log.
//
// The states: a failure moves kOn to kFailed. The first send refused once
// the interval has passed moves kFailed to kRetry; in kRetry sends pass the
// inline check, and the first one to reach the pipeline takes the turn
// (kRetrying) while any other is dropped. Delivered, the retry moves to kOn;
// failed, back to kFailed for another interval. The application's
// SetEnabled overrides any of them, and no move is made from a state the
// application set meanwhile.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarPlatform.h>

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

void TQuillmarLogger::SendRefused(std::uint8_t State) const noexcept {
  if (!detail::gManagerEnabled.load(moRelaxed)) return;  // not ours to count
  FLostSends.fetch_add(1, moRelaxed);
  if (State != kFailed ||
      detail::SteadyNanoseconds() < FRetryAt.load(moRelaxed))
    return;
  std::uint8_t state = kFailed;
  FState.compare_exchange_strong(state, kRetry, moRelaxed);
}

void TQuillmarLogger::DeliveryFailed(const TQuillmarConnection* Connection, bool Retry) noexcept {
  const std::chrono::milliseconds interval = detail::Manager().FailureRetryInterval();
  if (interval.count() == 0) {
    SetEnabled(false);  // off until the application says otherwise
    return;
  }
  FRetryAt.store(detail::SteadyNanoseconds() + Nanoseconds(interval), moRelaxed);
  std::uint8_t state = Retry ? kRetrying : kOn;
  if (!FState.compare_exchange_strong(state, kFailed, moRelaxed) || Retry) {
    // A failed retry, a send under way since before the failure, or one the
    // application's switch overtook.
    FLostSends.fetch_add(1, moRelaxed);
    return;
  }
  FLostSends.store(1, moRelaxed);
  ReportDelivery("Messages cannot be delivered to " + DispatcherText(Connection) +
                     "; the logger is off and tries again every " + IntervalText(interval) + ".",
                 etWarning);
}

void TQuillmarLogger::DeliveryRecovered(const TQuillmarConnection* Connection) noexcept {
  std::uint8_t state = kRetrying;
  if (!FState.compare_exchange_strong(state, kOn, moRelaxed)) return;
  const std::uint64_t lost = FLostSends.exchange(0, moRelaxed);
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
