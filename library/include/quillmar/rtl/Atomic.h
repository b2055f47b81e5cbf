// TAtomic<T>: an atomic value for the public headers that every file which
// logs includes.
//
// With libstdc++, <atomic> brings atomic waiting, the thread library's
// headers and hashing; the switches every send tests inline need only a
// load. TAtomic is std::atomic's operations on the compiler's __atomic
// builtins (GCC and Clang), for values of 1, 2, 4 or 8 bytes that are
// trivially copyable: what is lock-free on every target we build for.
// Sanitizers see these builtins as they see std::atomic.
#pragma once

#include <type_traits>

namespace quillmar {

enum TMemoryOrder : int {
  moRelaxed = __ATOMIC_RELAXED,
  moAcquire = __ATOMIC_ACQUIRE,
  moRelease = __ATOMIC_RELEASE,
  moAcqRel = __ATOMIC_ACQ_REL,
  moSeqCst = __ATOMIC_SEQ_CST
};

template <class T>
class TAtomic {
  static_assert(std::is_trivially_copyable_v<T> &&
                (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));

 public:
  constexpr TAtomic() noexcept = default;
  constexpr TAtomic(T Value) noexcept : FValue(Value) {}
  TAtomic(const TAtomic&) = delete;
  TAtomic& operator=(const TAtomic&) = delete;

  T load(TMemoryOrder Order = moSeqCst) const noexcept {
    T value;
    __atomic_load(&FValue, &value, Order);
    return value;
  }
  void store(T Value, TMemoryOrder Order = moSeqCst) noexcept {
    __atomic_store(&FValue, &Value, Order);
  }
  T exchange(T Value, TMemoryOrder Order = moSeqCst) noexcept {
    T old;
    __atomic_exchange(&FValue, &Value, &old, Order);
    return old;
  }
  // On failure Expected receives the value found.
  bool compare_exchange_strong(T& Expected, T Desired, TMemoryOrder Order = moSeqCst) noexcept {
    return __atomic_compare_exchange(&FValue, &Expected, &Desired, false, Order,
                                     FailureOrder(Order));
  }
  T fetch_add(T Delta, TMemoryOrder Order = moSeqCst) noexcept
    requires std::is_integral_v<T>
  {
    return __atomic_fetch_add(&FValue, Delta, Order);
  }

 private:
  // A failed exchange only reads: it cannot release.
  static constexpr TMemoryOrder FailureOrder(TMemoryOrder Order) noexcept {
    return Order == moAcqRel ? moAcquire : Order == moRelease ? moRelaxed : Order;
  }

  alignas(sizeof(T)) T FValue{};
};

}  // namespace quillmar
