// A descriptor that closes itself: sockets, listeners, files, epoll and
// signal descriptors all live in one.
#pragma once

#include <utility>

namespace quillmar::detail {

// Closes Fd. Goes through the system-call seam, so tests see every close.
void CloseDescriptor(int Fd) noexcept;

// Owns one descriptor (or none, -1) and closes it when it goes away.
class TUniqueFd {
 public:
  TUniqueFd() noexcept = default;
  explicit TUniqueFd(int Fd) noexcept : FFd(Fd) {}
  TUniqueFd(TUniqueFd&& Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
  TUniqueFd& operator=(TUniqueFd&& Other) noexcept {
    if (this != &Other) Reset(std::exchange(Other.FFd, -1));
    return *this;
  }
  TUniqueFd(const TUniqueFd&) = delete;
  TUniqueFd& operator=(const TUniqueFd&) = delete;
  ~TUniqueFd() { Reset(); }

  int Get() const noexcept { return FFd; }
  bool Valid() const noexcept { return FFd >= 0; }
  // Gives up ownership without closing.
  int Release() noexcept { return std::exchange(FFd, -1); }
  void Reset(int Fd = -1) noexcept {
    if (FFd >= 0) CloseDescriptor(FFd);
    FFd = Fd;
  }

 private:
  int FFd = -1;
};

}  // namespace quillmar::detail
