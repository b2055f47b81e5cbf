/*
 * TLock and TRecursiveLock each build a std::mutex or std::recursive_mutex in their FStorage bytes
 * with placement new, and destroy it explicitly in the destructor. lock, try_lock and unlock
 * forward to that object. Native reaches it through std::launder. The static_asserts stop the
 * build if either mutex outgrows the size or alignment given by detail::kLockSize and kLockAlign.
 */
#include <quillmar/rtl/Lock.h>

#include <mutex>
#include <new>

namespace quillmar {

namespace {

template <class Mutex>
Mutex& Native(unsigned char* Storage) noexcept {
  return *std::launder(reinterpret_cast<Mutex*>(Storage));
}

static_assert(sizeof(std::mutex) <= detail::kLockSize &&
              alignof(std::mutex) <= detail::kLockAlign);
static_assert(sizeof(std::recursive_mutex) <= detail::kLockSize &&
              alignof(std::recursive_mutex) <= detail::kLockAlign);

}  // namespace

TLock::TLock() noexcept { ::new (static_cast<void*>(FStorage)) std::mutex(); }
TLock::~TLock() { Native<std::mutex>(FStorage).~mutex(); }
void TLock::lock() { Native<std::mutex>(FStorage).lock(); }
bool TLock::try_lock() noexcept { return Native<std::mutex>(FStorage).try_lock(); }
void TLock::unlock() noexcept { Native<std::mutex>(FStorage).unlock(); }

TRecursiveLock::TRecursiveLock() noexcept {
  ::new (static_cast<void*>(FStorage)) std::recursive_mutex();
}
TRecursiveLock::~TRecursiveLock() { Native<std::recursive_mutex>(FStorage).~recursive_mutex(); }
void TRecursiveLock::lock() { Native<std::recursive_mutex>(FStorage).lock(); }
bool TRecursiveLock::try_lock() noexcept {
  return Native<std::recursive_mutex>(FStorage).try_lock();
}
void TRecursiveLock::unlock() noexcept { Native<std::recursive_mutex>(FStorage).unlock(); }

}  // namespace quillmar
