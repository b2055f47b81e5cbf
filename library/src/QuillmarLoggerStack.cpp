// The process-wide logger stack. It stays registered with every logger it
// has held for as long as that logger lives, so a logger destroyed while
// it stands on the stack is always heard of, and its entries are emptied
// before any later Pop could hand it out.
#include <quillmar/QuillmarProfiling.h>

#include <algorithm>

namespace quillmar {

TQuillmarStack::~TQuillmarStack() { ShutDown(); }

void TQuillmarStack::ThrowError(std::string Message) const {
  throw EQuillmarStackException(std::move(Message));
}

void TQuillmarStack::Push(TQuillmarLogger& Logger) {
  std::lock_guard lock(FLock);
  FList.reserve(FList.size() + 1);
  if (std::find(FRegistered.begin(), FRegistered.end(), &Logger) == FRegistered.end()) {
    FRegistered.reserve(FRegistered.size() + 1);
    Logger.AddNotifier(this);
    FRegistered.push_back(&Logger);
  }
  FList.push_back(&Logger);
}

TQuillmarLogger* TQuillmarStack::Pop() {
  std::unique_lock lock(FLock);
  if (FList.empty()) {
    lock.unlock();
    RaiseError(kLoggerStackEmpty, "Pop");
  }
  TQuillmarLogger* top = FList.back();
  FList.pop_back();
  return top;
}

TQuillmarLogger* TQuillmarStack::Peek() const {
  std::unique_lock lock(FLock);
  if (FList.empty()) {
    lock.unlock();
    RaiseError(kLoggerStackEmpty, "Peek");
  }
  return FList.back();
}

int TQuillmarStack::Count() const {
  std::lock_guard lock(FLock);
  return static_cast<int>(FList.size());
}

bool TQuillmarStack::Withdraw(const TQuillmarLogger* Logger) noexcept {
  std::lock_guard lock(FLock);
  const auto it = std::find(FList.rbegin(), FList.rend(), Logger);
  if (it == FList.rend()) return false;
  FList.erase(std::next(it).base());
  return true;
}

void TQuillmarStack::FreeNotify(TQuillmarLogger& Logger) {
  bool stood = false;
  {
    std::lock_guard lock(FLock);
    std::erase(FRegistered, &Logger);
    for (TQuillmarLogger*& entry : FList) {
      if (entry == &Logger) {
        entry = nullptr;
        stood = true;
      }
    }
  }
  if (stood) RaiseError(kTracingCollapsed, "FreeNotify");
}

void TQuillmarStack::ShutDown() noexcept {
  std::lock_guard lock(FLock);
  for (TQuillmarLogger* logger : FRegistered) logger->RemoveNotifier(this);
  FRegistered.clear();
  FList.clear();
}

}  // namespace quillmar
