// The opaque locks and callbacks that keep <mutex> and <functional> out of
// the public headers.
#include <quillmar/rtl/Callback.h>
#include <quillmar/rtl/Lock.h>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmar {
namespace {

TEST(LockTest, SerialisesThreads) {
  TLock lock;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10'000; ++i) {
        std::lock_guard guard(lock);
        ++counter;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 40'000);
}

// A lock held by one thread is refused to another; only the recursive one
// is taken again by its holder.
TEST(LockTest, TryLockFromAnotherThread) {
  TLock plain;
  TRecursiveLock recursive;
  std::unique_lock heldPlain(plain);
  std::unique_lock heldRecursive(recursive);
  EXPECT_TRUE(recursive.try_lock());
  recursive.unlock();
  auto other = std::async(std::launch::async, [&] {
    return std::pair(plain.try_lock(), recursive.try_lock());
  });
  const auto [gotPlain, gotRecursive] = other.get();
  EXPECT_FALSE(gotPlain);
  EXPECT_FALSE(gotRecursive);
}

TEST(CallbackTest, CallablesThatTestFalseGiveAnEmptyCallback) {
  using TIntCallback = TCallback<int(int)>;
  int (*nullFunction)(int) = nullptr;
  EXPECT_FALSE(TIntCallback());
  EXPECT_FALSE(TIntCallback(nullptr));
  EXPECT_FALSE(TIntCallback(nullFunction));
  EXPECT_FALSE(TIntCallback(std::function<int(int)>()));
  EXPECT_EQ(TIntCallback(std::function<int(int)>([](int V) { return V + 1; }))(1), 2);
  EXPECT_EQ(TIntCallback(+[](int V) { return V * 2; })(4), 8);
}

// Copies copy the callable, as std::function does: their state is their own.
TEST(CallbackTest, CopiesOwnTheirState) {
  TCallback<int()> counter = [n = 0]() mutable { return ++n; };
  EXPECT_EQ(counter(), 1);
  TCallback<int()> copy = counter;
  EXPECT_EQ(copy(), 2);
  EXPECT_EQ(copy(), 3);
  EXPECT_EQ(counter(), 2);
  TCallback<int()> moved = std::move(counter);
  EXPECT_EQ(moved(), 3);
  copy = moved;
  EXPECT_EQ(copy(), 4);
  EXPECT_EQ(moved(), 4);
}

// Arguments passed by reference reach the callable as references.
TEST(CallbackTest, ForwardsReferences) {
  TCallback<void(int&, const int&)> add = [](int& Sum, const int& Value) { Sum += Value; };
  int sum = 1;
  add(sum, 2);
  EXPECT_EQ(sum, 3);
}

}  // namespace
}  // namespace quillmar
