/*
 * Holds one process-wide display-info source, null until set. Release stores and acquire loads let
 * one thread install it while others read it.
 */
#include <quillmar/DisplayInfo.h>

#include <atomic>

namespace quillmar {
namespace {

constinit std::atomic<TDisplayInfoSource> gDisplayInfoSource{nullptr};

}  // namespace

void SetDisplayInfoSource(TDisplayInfoSource Source) noexcept {
  gDisplayInfoSource.store(Source, std::memory_order_release);
}

TDisplayInfoSource DisplayInfoSource() noexcept {
  return gDisplayInfoSource.load(std::memory_order_acquire);
}

}  // namespace quillmar
