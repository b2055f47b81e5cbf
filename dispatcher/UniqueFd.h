// QMDispatcher: a file descriptor that closes itself.
#pragma once

#include <unistd.h>

#include <utility>

namespace quillmar::dispatcher {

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
  void Reset(int Fd = -1) noexcept {
    if (FFd >= 0) close(FFd);
    FFd = Fd;
  }

 private:
  int FFd = -1;
};

}  // namespace quillmar::dispatcher
