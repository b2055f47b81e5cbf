// A per-thread object reused from call to call, safe to ask for while the
// thread ends: once the thread's own is destroyed (a send from another
// thread-local destructor), the caller's fallback is used instead.
#pragma once

namespace quillmar::detail {

template <class T, class TTag = T>
class TThreadScratch {
 public:
  static T& Get(T& Fallback) noexcept {
    if (tGone) return Fallback;
    thread_local THolder holder;
    return holder.Value;
  }

 private:
  struct THolder {
    T Value;
    ~THolder() { tGone = true; }
  };
  static inline thread_local bool tGone = false;
};

}  // namespace quillmar::detail
