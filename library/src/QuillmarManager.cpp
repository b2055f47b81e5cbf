// The manager: identity, switches, default destination and connection.
#include <quillmar/QuillmarManager.h>

#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/QuillmarProtocol.h>
#include <quillmar/rtl/DateTime.h>

#include <chrono>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "QuillmarManagerThreadMap.h"
#include "platform/Platform.h"

namespace quillmar {

namespace detail {

TTimeStamp AdvanceTimeStamp(TTimeStamp Base, std::int64_t Elapsed,
                            std::int64_t Frequency) noexcept {
  constexpr std::int64_t kMsPerDay = 86'400'000;
  // Whole seconds and the rest apart, so that no product overflows.
  const std::int64_t seconds = Elapsed / Frequency;
  const std::int64_t restMs = Elapsed % Frequency * 1000;
  std::int64_t ms = seconds * 1000 + restMs / Frequency;
  const std::int64_t twiceFraction = restMs % Frequency * 2;
  if (twiceFraction > Frequency || (twiceFraction == Frequency && ms % 2 != 0)) ++ms;

  const std::int64_t total = std::int64_t{Base.Time} + ms;
  TTimeStamp result;
  result.Time = static_cast<std::int32_t>(total % kMsPerDay);
  result.Date = static_cast<std::int32_t>(Base.Date + total / kMsPerDay);
  return result;
}

}  // namespace detail

TQuillmarManager::TQuillmarManager()
    : FThreadMap(MakeOwned<TThreadMap>()),
      FFormatterList(MakeOwned<TQuillmarFormatterList>()) {
  ConnectUsingCopyData(mfDefault);
  FDefaultDestination = MakeOwned<TQuillmarDestination>(nullptr);
  FDefaultDestination->Viewer().SetActive(true);
  SetLogAsserts(laNormal);
  SetEnabled(true);
  FAppName = GetAppExeName();
  FComputerName = GetComputerNameText();
  FProcessID = static_cast<std::uint32_t>(detail::CurrentProcessId());
  SetEncodeNonvisibleCharacters(false);

  // The wall clock is read once; from then on only the steady clock counts.
  FFrequency = 1'000'000'000;
  FHighPerfTiming = std::chrono::steady_clock::is_steady;
  FBaseTimeStamp = DateTimeToTimeStamp(Now());
  FBaseCount = detail::SteadyNanoseconds();
}

TQuillmarManager::~TQuillmarManager() {
  FThreadMap->clear();
  FDefaultDestination.reset();
  ReleaseConnection();  // last: withdraws its registrations
}

void TQuillmarManager::ShutDown() {
  SetEnabled(false);
  {
    std::lock_guard lock(FThreadMapLock);
    FThreadMap->clear();
  }
  // The default destination stays: a late logger may still look at it.
  ReleaseConnection();
}

TTimeStamp TQuillmarManager::GetTimeStamp() const noexcept {
  if (!FHighPerfTiming) return DateTimeToTimeStamp(Now());
  return detail::AdvanceTimeStamp(FBaseTimeStamp, detail::SteadyNanoseconds() - FBaseCount,
                                  FFrequency);
}

void TQuillmarManager::SetDefaultDestination(const TQuillmarDestination* Value) {
  if (Value != nullptr) {
    FDefaultDestination->Assign(Value);
    return;
  }
  FDefaultDestination->Clear();
  FDefaultDestination->Viewer().SetActive(true);
}

}  // namespace quillmar
