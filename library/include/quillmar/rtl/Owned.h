// TOwned<T>: sole ownership of one heap object, for the public headers
// that every file which logs includes.
//
// With libstdc++, std::unique_ptr's header brings <tuple> and, in C++20,
// <ostream>, and each owned type instantiates its weight once more. TOwned
// is the part those headers use: move-only, deletes what it holds (through
// D when the object is freed some other way), and takes the object over
// from a std::unique_ptr, so a caller hands one in as before:
//
//   Logger.UseConnection(std::make_unique<TMyConnection>());
//
// Like std::unique_ptr, T may be incomplete where TOwned<T> is declared;
// it must be complete where the owner is destroyed.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace quillmar {

template <class T>
struct TDeleteOwned {
  void operator()(T* Object) const noexcept {
    static_assert(sizeof(T) > 0, "the owned type must be complete here");
    delete Object;
  }
};

namespace detail {
// The deleter an owner template gives by default, found through the owner
// itself (std::unique_ptr<E> names std::default_delete<E>) so that this
// header need not include the owner's.
template <class P>
struct TDefaultDeleterOf {};
template <template <class...> class Owner, class E, class... Rest>
  requires requires { typename Owner<E>::deleter_type; }
struct TDefaultDeleterOf<Owner<E, Rest...>> {
  using Type = typename Owner<E>::deleter_type;
};
template <class P>
concept PlainDeletingOwner = requires { typename TDefaultDeleterOf<P>::Type; } &&
                             std::is_same_v<typename P::deleter_type, typename TDefaultDeleterOf<P>::Type>;
}  // namespace detail

template <class T, class D = TDeleteOwned<T>>
class TOwned {
 public:
  constexpr TOwned() noexcept = default;
  constexpr TOwned(std::nullptr_t) noexcept {}
  explicit TOwned(T* Object) noexcept : FObject(Object) {}
  // From a TOwned of a derived class.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  TOwned(TOwned<U>&& Other) noexcept : FObject(Other.release()) {}
  // From a std::unique_ptr (or any owner with release()) of T or a derived
  // class, whose deleter is the plain delete.
  template <class P>
    requires(!std::is_lvalue_reference_v<P> && detail::PlainDeletingOwner<P> &&
             std::is_convertible_v<typename P::pointer, T*>)
  TOwned(P&& Owner) noexcept : FObject(Owner.release()) {}

  TOwned(TOwned&& Other) noexcept : FObject(Other.release()) {}
  TOwned& operator=(TOwned&& Other) noexcept {
    reset(Other.release());
    return *this;
  }
  TOwned& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;
  ~TOwned() { reset(); }

  T* get() const noexcept { return FObject; }
  T* operator->() const noexcept { return FObject; }
  T& operator*() const noexcept { return *FObject; }
  explicit operator bool() const noexcept { return FObject != nullptr; }
  friend bool operator==(const TOwned& Owned, std::nullptr_t) noexcept {
    return Owned.FObject == nullptr;
  }

  T* release() noexcept { return std::exchange(FObject, nullptr); }
  void reset(T* Object = nullptr) noexcept {
    if (T* old = std::exchange(FObject, Object)) D()(old);
  }

 private:
  T* FObject = nullptr;
};

// std::make_unique for TOwned.
template <class T, class... Args>
TOwned<T> MakeOwned(Args&&... A) {
  return TOwned<T>(new T(std::forward<Args>(A)...));
}

}  // namespace quillmar
