// TCallback: a handler held by value, like std::function, without the
// weight of <functional> in every file that includes a public header.
//
//   TCallback<void(int)> OnValue = [&](int Value) { Sum += Value; };
//   if (OnValue) OnValue(3);
//
// Built from any callable (a lambda, a function pointer, a std::function);
// one that tests false (a null pointer, an empty std::function) gives an
// empty callback. Copies copy the callable. Call only a callback that is set.
#pragma once

#include <quillmar/rtl/Owned.h>

#include <type_traits>
#include <utility>

namespace quillmar {

template <class Signature>
class TCallback;

template <class R, class... Args>
class TCallback<R(Args...)> {
 public:
  TCallback() noexcept = default;
  TCallback(std::nullptr_t) noexcept {}
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, TCallback> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
  TCallback(F&& Fn) {
    if constexpr (std::is_constructible_v<bool, const std::decay_t<F>&>) {
      if (!static_cast<bool>(Fn)) return;
    }
    FTarget = MakeOwned<TTargetOf<std::decay_t<F>>>(std::forward<F>(Fn));
  }
  TCallback(const TCallback& Other) : FTarget(Other.FTarget ? Other.FTarget->Clone() : nullptr) {}
  TCallback(TCallback&&) noexcept = default;
  TCallback& operator=(const TCallback& Other) {
    if (this != &Other) FTarget = Other.FTarget ? Other.FTarget->Clone() : nullptr;
    return *this;
  }
  TCallback& operator=(TCallback&&) noexcept = default;

  explicit operator bool() const noexcept { return FTarget != nullptr; }
  R operator()(Args... A) const { return FTarget->Call(std::forward<Args>(A)...); }

 private:
  struct TTarget {
    virtual ~TTarget() = default;
    virtual R Call(Args... A) = 0;
    virtual TOwned<TTarget> Clone() const = 0;
  };
  template <class F>
  struct TTargetOf final : TTarget {
    template <class G>
    explicit TTargetOf(G&& Fn) : Fn(std::forward<G>(Fn)) {}
    R Call(Args... A) override { return static_cast<R>(Fn(std::forward<Args>(A)...)); }
    TOwned<TTarget> Clone() const override { return MakeOwned<TTargetOf>(Fn); }
    F Fn;
  };

  TOwned<TTarget> FTarget;
};

}  // namespace quillmar
