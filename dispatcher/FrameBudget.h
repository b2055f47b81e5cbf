// QMDispatcher: the memory all links' incomplete frames may hold together.
//
// A link books a frame's declared length when the frame starts to arrive in
// pieces and gives it back when the frame is handled. A frame handed to the
// worker stays booked (its bytes are still held) but can no longer be taken
// away. When the bookings pass the bound, the link holding the oldest
// incomplete frame is the one to drop: a sender on a working link finishes
// its frame quickly, so the oldest is the likeliest to be stuck or hostile.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace quillmar::dispatcher {

class TFrameBudget {
 public:
  using TClock = std::chrono::steady_clock;

  explicit TFrameBudget(std::size_t MaxBytes) : FMaxBytes(MaxBytes) {}

  void Book(std::uint64_t LinkId, std::size_t Bytes, TClock::time_point Now);
  // The frame is whole and waits for the worker: still held, no longer droppable.
  void Seal(std::uint64_t LinkId);
  void Release(std::uint64_t LinkId);

  bool Over() const noexcept { return FTotal > FMaxBytes; }
  std::size_t Total() const noexcept { return FTotal; }
  // The link with the oldest incomplete frame, if any.
  std::optional<std::uint64_t> Oldest() const;
  // Links whose incomplete frame began before Deadline.
  std::vector<std::uint64_t> StartedBefore(TClock::time_point Deadline) const;

 private:
  struct TBooking {
    std::size_t Bytes;
    TClock::time_point Started;
    std::uint64_t Order;  // ties in time are broken by booking order
    bool Sealed;
  };

  std::size_t FMaxBytes;
  std::size_t FTotal = 0;
  std::uint64_t FNextOrder = 0;
  std::map<std::uint64_t, TBooking> FBookings;
};

}  // namespace quillmar::dispatcher
