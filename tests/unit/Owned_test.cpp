#include <quillmar/rtl/Owned.h>

#include <gtest/gtest.h>

#include <memory>

namespace quillmar {
namespace {

// Counts the live objects so that a missed or a second delete shows.
struct TBase {
  static inline int Live = 0;
  TBase() { ++Live; }
  virtual ~TBase() { --Live; }
};
struct TDerived : TBase {};

struct TFreed {
  static inline int Count = 0;
};
struct TCountingDelete {
  void operator()(TBase* Object) const noexcept {
    ++TFreed::Count;
    delete Object;
  }
};

// An owner whose deleter does something else must not be taken over and
// then freed with a plain delete; nor may an owner be taken by copy.
static_assert(std::is_constructible_v<TOwned<TBase>, std::unique_ptr<TDerived>>);
static_assert(!std::is_constructible_v<TOwned<TBase>, std::unique_ptr<TBase, TCountingDelete>>);
static_assert(!std::is_constructible_v<TOwned<TBase>, std::unique_ptr<TDerived>&>);

TEST(Owned, DeletesWhatItHoldsOnceThroughEveryHandOver) {
  TBase::Live = 0;
  {
    TOwned<TBase> a = MakeOwned<TDerived>();
    TOwned<TBase> b(std::move(a));
    EXPECT_EQ(a, nullptr);
    ASSERT_NE(b, nullptr);
    TOwned<TBase> c;
    c = std::move(b);
    c = MakeOwned<TBase>();  // the first object goes here
    EXPECT_EQ(TBase::Live, 1);
    c.reset();
    EXPECT_FALSE(c);
    c = MakeOwned<TDerived>();
    EXPECT_EQ(TBase::Live, 1);
  }
  EXPECT_EQ(TBase::Live, 0);
}

TEST(Owned, TakesOverAUniquePtrOfADerivedClass) {
  TBase::Live = 0;
  {
    auto unique = std::make_unique<TDerived>();
    TBase* object = unique.get();
    TOwned<TBase> owned = std::move(unique);
    EXPECT_EQ(unique, nullptr);
    EXPECT_EQ(owned.get(), object);
    std::unique_ptr<TBase> back(owned.release());
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(TBase::Live, 1);
  }
  EXPECT_EQ(TBase::Live, 0);
}

TEST(Owned, FreesThroughItsDeleter) {
  TFreed::Count = 0;
  { TOwned<TBase, TCountingDelete> owned(new TDerived); }
  TOwned<TBase, TCountingDelete> empty;
  empty.reset();
  EXPECT_EQ(TFreed::Count, 1);  // never called for null
}

}  // namespace
}  // namespace quillmar
