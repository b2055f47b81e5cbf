#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/Exceptions.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillmar {
namespace {

// Records its own destruction and every removal it is told of.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::vector<std::string>* log, std::string name)
      : TComponent(owner), FLog(log) {
    SetName(name);
  }
  ~Probe() override { FLog->push_back("destroyed " + Name()); }

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == TOperation::opRemove) FLog->push_back(Name() + " told of " + c->Name());
  }

 private:
  std::vector<std::string>* FLog;
};

TEST(Component, OwnerFreesOwnedComponentsAndForgetsOnesFreedEarly) {
  std::vector<std::string> log;
  auto owner = std::make_unique<Probe>(nullptr, &log, "Owner");
  auto* a = new Probe(owner.get(), &log, "A");
  new Probe(owner.get(), &log, "B");
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->FindComponent("b")->Name(), "B");
  EXPECT_EQ(a->Owner(), owner.get());

  delete a;  // leaves the owner's list, so the owner will not free it again
  EXPECT_EQ(owner->ComponentCount(), 1);
  owner.reset();
  // A derived destructor body runs before the base frees what it owns.
  EXPECT_EQ(log, (std::vector<std::string>{"destroyed A", "Owner told of A", "destroyed Owner",
                                           "destroyed B"}));
}

TEST(Component, FreeNotificationTellsWatcherOnce) {
  std::vector<std::string> log;
  Probe watcher(nullptr, &log, "Watcher");
  {
    Probe watched(nullptr, &log, "Watched");
    watcher.FreeNotification(&watched);
    watcher.FreeNotification(&watched);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"destroyed Watched", "Watcher told of Watched"}));
}

TEST(Persistent, DefaultAssignRaisesConvertErrorNamingBothClasses) {
  TComponent a, b;
  try {
    a.Assign(&b);
    FAIL() << "Assign should raise";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TComponent");
  }
}

}  // namespace
}  // namespace quillmar
