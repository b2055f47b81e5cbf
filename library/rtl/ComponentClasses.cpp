// The process-wide registry of component classes that streaming creates.
#include <quillmar/rtl/FormText.h>
#include <quillmar/rtl/StrUtils.h>

#include <mutex>
#include <string>
#include <vector>

namespace quillmar {

namespace {

struct TRegistry {
  std::mutex FLock;
  std::vector<std::pair<std::string, TComponentClass>> FClasses;
};

TRegistry& Registry() {
  // Never destroyed: a reader on a thread that outlives main still finds it.
  static TRegistry* registry = new TRegistry;
  return *registry;
}

}  // namespace

void RegisterComponentClass(std::string_view Name, TComponentClass Class) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.FLock);
  for (auto& [name, cls] : r.FClasses) {
    if (SameText(name, Name)) {
      cls = Class;
      return;
    }
  }
  r.FClasses.emplace_back(std::string(Name), Class);
}

bool FindComponentClass(std::string_view Name, TComponentClass& Class) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.FLock);
  for (const auto& [name, cls] : r.FClasses) {
    if (SameText(name, Name)) {
      Class = cls;
      return true;
    }
  }
  return false;
}

}  // namespace quillmar
