/*
 * Keeps one booking per link in a map keyed by link id, with a running byte total. Book replaces
 * any earlier booking of the same link, Seal removes a booking from Oldest and StartedBefore, and
 * Release takes its bytes off the total.
 */
#include "FrameBudget.h"

namespace quillmar::dispatcher {

void TFrameBudget::Book(std::uint64_t LinkId, std::size_t Bytes, TClock::time_point Now) {
  // A link booked again would otherwise count its old bytes twice in FTotal.
  Release(LinkId);
  FBookings[LinkId] = TBooking{Bytes, Now, FNextOrder++, false};
  FTotal += Bytes;
}

void TFrameBudget::Seal(std::uint64_t LinkId) {
  if (const auto it = FBookings.find(LinkId); it != FBookings.end()) it->second.Sealed = true;
}

void TFrameBudget::Release(std::uint64_t LinkId) {
  const auto it = FBookings.find(LinkId);
  if (it == FBookings.end()) return;
  FTotal -= it->second.Bytes;
  FBookings.erase(it);
}

std::optional<std::uint64_t> TFrameBudget::Oldest() const {
  std::optional<std::uint64_t> oldest;
  std::uint64_t order = 0;
  for (const auto& [id, booking] : FBookings) {
    // Only booking order decides, not Started: the smallest Order is the earliest booked among
    // unsealed frames.
    if (!booking.Sealed && (!oldest || booking.Order < order)) {
      oldest = id;
      order = booking.Order;
    }
  }
  return oldest;
}

std::vector<std::uint64_t> TFrameBudget::StartedBefore(TClock::time_point Deadline) const {
  std::vector<std::uint64_t> ids;
  for (const auto& [id, booking] : FBookings) {
    // The comparison is strict, so a frame begun exactly at Deadline is not listed.
    if (!booking.Sealed && booking.Started < Deadline) ids.push_back(id);
  }
  return ids;
}

}  // namespace quillmar::dispatcher
