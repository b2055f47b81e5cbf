// The logger's life: construction, wiring, connections, event log, destruction.
#include <quillmar/QuillmarLogger.h>

#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/rtl/Exceptions.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace quillmar {

// The logger starts on or off according to the manager's enabled switch at the moment it is built;
// a later change of that switch does not touch this logger's state.
TQuillmarLogger::TQuillmarLogger(TComponent* AOwner)
    : TComponent(AOwner),
      FState(detail::gManagerEnabled.load(moRelaxed) ? kOn : kOff) {}

// Both the destructor and ShutDownGlobal go through ReleaseResources, so they tell notifiers, drop
// the event log and release the connection in the same way.
TQuillmarLogger::~TQuillmarLogger() { ReleaseResources(); }

void TQuillmarLogger::ReleaseResources() noexcept {
  // Last added first. Each is taken off the list before it is told, so a
  // notifier may remove itself or others while being told. One that raises
  // is reported and the rest are still told: a notifier that never hears
  // of this would later call into a destroyed logger.
  while (IQuillmarFreeNotifier* notifier = TakeLastNotifier()) {
    // FNotifierLock is held only inside TakeLastNotifier, so FreeNotify runs with the lock free.
    try {
      notifier->FreeNotify(*this);
    } catch (const std::exception& e) {
      // ReportNotifierFailure swallows any failure of its own, so the loop goes on to the next
      // notifier.
      ReportNotifierFailure(e);
    } catch (...) {
      ReportNotifierFailure(Exception("Unknown exception"));
    }
  }
  // FEventLog becomes null, so any later GetEventLog call builds a new one from the current
  // AppName and category.
  FEventLog.reset();
  ReleaseConnection();  // withdraws its registrations
}

// Pops the newest notifier under the lock and returns it, or returns null on an empty list, which
// ends the loop in ReleaseResources.
IQuillmarFreeNotifier* TQuillmarLogger::TakeLastNotifier() noexcept {
  std::lock_guard lock(FNotifierLock);
  if (FNotifiers.empty()) return nullptr;
  IQuillmarFreeNotifier* notifier = FNotifiers.back();
  FNotifiers.pop_back();
  return notifier;
}

// The global logger is never deleted, so this call releases what it holds. Its state and
// properties stay for any late caller.
void TQuillmarLogger::ShutDownGlobal() noexcept {
  ReleaseResources();
  BeforeDestruction();
}

// The failure is sent as an exception message through the global logger. A throw there is dropped
// because every caller is noexcept.
void TQuillmarLogger::ReportNotifierFailure(const std::exception& E) noexcept {
  try {
    detail::GlobalLogger().SendException(E);
  } catch (...) {
    // We are inside a destructor: a second failure has nowhere to go.
  }
}

// A null notifier is ignored, and one already listed is not added twice, so each notifier is told
// once per release.
void TQuillmarLogger::AddNotifier(IQuillmarFreeNotifier* Notifier) {
  if (Notifier == nullptr) return;
  std::lock_guard lock(FNotifierLock);
  if (std::find(FNotifiers.begin(), FNotifiers.end(), Notifier) == FNotifiers.end())
    FNotifiers.push_back(Notifier);
}

// Erases every matching entry. Removing a notifier that is not listed does nothing.
void TQuillmarLogger::RemoveNotifier(IQuillmarFreeNotifier* Notifier) {
  std::lock_guard lock(FNotifierLock);
  FNotifiers.erase(std::remove(FNotifiers.begin(), FNotifiers.end(), Notifier), FNotifiers.end());
}

// Assigning the same destination returns early. An old destination is unregistered before the
// swap, and a new one is registered so that its removal reaches Notification.
void TQuillmarLogger::SetDestination(TQuillmarDestination* Value) {
  if (Value == FDestination) return;
  if (FDestination != nullptr) RemoveFreeNotification(FDestination);
  FDestination = Value;
  if (Value != nullptr) FreeNotification(Value);
}

void TQuillmarLogger::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // FDestination is cleared when its component is removed, so the logger never keeps a freed
  // destination.
  if (Operation == TOperation::opRemove && AComponent == FDestination) FDestination = nullptr;
}

TQuillmarConnection* TQuillmarLogger::Connection() const noexcept {
  TQuillmarConnection* own = OwnConnection();
  // An own connection wins. Otherwise the manager's default is used, which may be null, as
  // CloseDispatcher allows.
  return own != nullptr ? own : detail::Manager().DefaultConnection();
}

// With no own connection left, Connection() falls back to the manager's default.
void TQuillmarLogger::UseQuillmarManagerConnection() { ReleaseConnection(); }

bool TQuillmarLogger::Installed() const {
  std::error_code error;
  // The error_code overload makes a missing or unreadable path give false instead of throwing.
  return std::filesystem::is_regular_file(GetDispatcherPath(), error);
}

void TQuillmarLogger::CloseDispatcher() {
  if (TQuillmarConnection* connection = Connection()) connection->CloseDispatcher();
}

// The log is built lazily under FEventLogLock. For example, AppName "App" and category "Net" give
// the source "App:Net", and an empty category gives "App". A category changed later does not
// rename an existing log.
TQMEventLog& TQuillmarLogger::GetEventLog() {
  std::lock_guard lock(FEventLogLock);
  if (FEventLog == nullptr) {
    std::string source = detail::Manager().AppName();
    if (!FCategory.empty()) source += ":" + FCategory;
    FEventLog = MakeOwned<TQMEventLog>(source);
  }
  return *FEventLog;
}

void TQuillmarLogger::WriteEvent(std::string_view Msg, TQMEventLogEntryType EntryType,
                                 std::uint32_t EventID, std::uint16_t Category) {
  // LogEvent, LogWarning and LogError all pass this gate, so a logger that may not send writes no
  // event.
  if (!SendAllowed()) return;
  GetEventLog().WriteEntry(Msg, EntryType, EventID, Category);
}

void TQuillmarLogger::LogEvent(std::string_view Msg, std::uint32_t EventID,
                               std::uint16_t Category) {
  WriteEvent(Msg, etInfo, EventID, Category);
}

void TQuillmarLogger::LogWarning(std::string_view Msg, std::uint32_t EventID,
                                 std::uint16_t Category) {
  WriteEvent(Msg, etWarning, EventID, Category);
}

void TQuillmarLogger::LogError(std::string_view Msg, std::uint32_t EventID,
                               std::uint16_t Category) {
  WriteEvent(Msg, etError, EventID, Category);
}

}  // namespace quillmar
