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

TQuillmarStack::TTicket TQuillmarStack::Push(TQuillmarLogger& Logger) {
  std::lock_guard lock(FLock);
  FList.reserve(FList.size() + 1);
  if (std::find(FRegistered.begin(), FRegistered.end(), &Logger) == FRegistered.end()) {
    FRegistered.reserve(FRegistered.size() + 1);
    Logger.AddNotifier(this);
    FRegistered.push_back(&Logger);
  }
  FList.push_back({&Logger, FNextTicket});
  return FNextTicket++;
}

TQuillmarLogger* TQuillmarStack::Pop() {
  std::unique_lock lock(FLock);
  if (FList.empty()) {
    lock.unlock();
    RaiseError(kLoggerStackEmpty, "Pop");
  }
  TQuillmarLogger* top = FList.back().Logger;
  FList.pop_back();
  return top;
}

TQuillmarLogger* TQuillmarStack::Peek() const {
  std::unique_lock lock(FLock);
  if (FList.empty()) {
    lock.unlock();
    RaiseError(kLoggerStackEmpty, "Peek");
  }
  return FList.back().Logger;
}

int TQuillmarStack::Count() const {
  std::lock_guard lock(FLock);
  return static_cast<int>(FList.size());
}

bool TQuillmarStack::Withdraw(const TQuillmarLogger* Logger) noexcept {
  std::lock_guard lock(FLock);
  const auto it = std::find_if(FList.rbegin(), FList.rend(),
                               [Logger](const TEntry& e) { return e.Logger == Logger; });
  if (it == FList.rend()) return false;
  FList.erase(std::next(it).base());
  return true;
}

TQuillmarStack::TWithdrawn TQuillmarStack::Withdraw(TTicket Ticket) noexcept {
  std::lock_guard lock(FLock);
  // Nested scopes on one thread leave their entry on top: search from there.
  const auto it = std::find_if(FList.rbegin(), FList.rend(),
                               [Ticket](const TEntry& e) { return e.Ticket <= Ticket; });
  if (it == FList.rend() || it->Ticket != Ticket) return TWithdrawn::None;
  const bool emptied = it->Logger == nullptr;
  FList.erase(std::next(it).base());
  return emptied ? TWithdrawn::EmptiedEntry : TWithdrawn::Entry;
}

void TQuillmarStack::FreeNotify(TQuillmarLogger& Logger) {
  bool stood = false;
  {
    std::lock_guard lock(FLock);
    std::erase(FRegistered, &Logger);
    for (TEntry& entry : FList) {
      if (entry.Logger == &Logger) {
        entry.Logger = nullptr;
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
