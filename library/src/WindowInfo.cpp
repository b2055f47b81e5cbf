/*
 * Keeps the process-wide window-information and screenshot sources, which are null until set and
 * readable from any thread.
 */
#include <quillmar/WindowInfo.h>

#include <atomic>

namespace quillmar {
namespace {

constinit std::atomic<TWindowInfoSource> gWindowInfoSource{nullptr};
constinit std::atomic<TScreenShotSource> gScreenShotSource{nullptr};

}  // namespace

void SetWindowInfoSource(TWindowInfoSource Source) noexcept {
  // The release store pairs with the acquire load in the getter, so a reader that sees the new
  // source also sees what was written before it was installed.
  gWindowInfoSource.store(Source, std::memory_order_release);
}

TWindowInfoSource WindowInfoSource() noexcept {
  return gWindowInfoSource.load(std::memory_order_acquire);
}

void SetScreenShotSource(TScreenShotSource Source) noexcept {
  gScreenShotSource.store(Source, std::memory_order_release);
}

TScreenShotSource ScreenShotSource() noexcept {
  return gScreenShotSource.load(std::memory_order_acquire);
}

}  // namespace quillmar
