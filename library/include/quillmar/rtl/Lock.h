// Lock: the mutexes of the library's classes, without <mutex> in the
// public headers.
//
// TLock is a plain mutex, TRecursiveLock one that the thread holding it may
// take again. Both meet the standard Lockable requirements, so source files
// use them with std::lock_guard and std::unique_lock as they would a
// std::mutex. The storage is opaque: the standard mutex lives in it, built
// and used only in the library's own source.
#pragma once

namespace quillmar {

namespace detail {
// Room for the standard mutexes on every target we build for; the source
// file checks that they fit.
inline constexpr unsigned kLockSize = 64;
inline constexpr unsigned kLockAlign = 16;
}  // namespace detail

class TLock {
 public:
  TLock() noexcept;
  ~TLock();
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

  void lock();
  bool try_lock() noexcept;
  void unlock() noexcept;

 private:
  alignas(detail::kLockAlign) unsigned char FStorage[detail::kLockSize];
};

class TRecursiveLock {
 public:
  TRecursiveLock() noexcept;
  ~TRecursiveLock();
  TRecursiveLock(const TRecursiveLock&) = delete;
  TRecursiveLock& operator=(const TRecursiveLock&) = delete;

  void lock();
  bool try_lock() noexcept;
  void unlock() noexcept;

 private:
  alignas(detail::kLockAlign) unsigned char FStorage[detail::kLockSize];
};

}  // namespace quillmar
