// The formatter registry: the list and the manager's registration rules.
#include <quillmar/QuillmarFormatter.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>

#include <string>

namespace quillmar {

int TQuillmarFormatterList::Add(std::int32_t MsgType, TQuillmarFormatterClass FormatterClass) {
  // Appends without checking for duplicates and returns the new item's index. Duplicates are
  // refused in RegisterCustomFormatter.
  FItems.push_back(MakeOwned<TQuillmarFormatterItem>(MsgType, FormatterClass));
  return Count() - 1;
}

TQuillmarFormatterClass TQuillmarFormatterList::FindFormatterClass(
    std::int32_t MsgType) const noexcept {
  // A linear search returns the first item with MsgType, or nullptr when there is none.
  for (const auto& item : FItems)
    if (item->MsgType() == MsgType) return item->FormatterClass();
  return nullptr;
}

void TQuillmarFormatterList::CheckIndex(int Idx) const {
  // Negative or too-large indices throw, naming the index.
  if (Idx < 0 || Idx >= Count())
    throw EListError("List index out of bounds (" + std::to_string(Idx) + ")");
}

TQuillmarFormatterItem& TQuillmarFormatterList::Items(int Idx) const {
  CheckIndex(Idx);
  return *FItems[static_cast<std::size_t>(Idx)];
}

void TQuillmarFormatterList::SetItems(int Idx, TOwned<TQuillmarFormatterItem> Item) {
  CheckIndex(Idx);
  FItems[static_cast<std::size_t>(Idx)] = std::move(Item);
}

void TQuillmarFormatterList::Delete(int Idx) {
  CheckIndex(Idx);
  // Every later item moves down one index.
  FItems.erase(FItems.begin() + Idx);
}

TQuillmarFormatterList& TQuillmarManager::GetFormatterList() {
  return *FFormatterList;
}

void TQuillmarManager::RegisterCustomFormatter(std::int32_t MsgType,
                                               TQuillmarFormatterClass FormatterClass) {
  // A null class throws before anything is reported or registered.
  if (FormatterClass == nullptr)
    throw EInvalidOperation("RegisterCustomFormatter: no formatter class given");
  // A MsgType below qmmReserved is reported through SendError, yet still registered, since no
  // return follows.
  if (MsgType < qmmReserved)
    Quillmar->SendError(
        "RegisterCustomFormatter Error: %s registered for MsgType %d, below qmmReserved (100)",
        {FormatterClass->ClassName, MsgType});
  TQuillmarFormatterList& list = GetFormatterList();
  // An existing registration wins. The new class is ignored after a warning that names both
  // classes.
  if (TQuillmarFormatterClass registered = list.FindFormatterClass(MsgType)) {
    Quillmar->SendWarning("%s warning: %s is already registered for MsgType %d",
                          {FormatterClass->ClassName, registered->ClassName, MsgType});
    return;
  }
  list.Add(MsgType, FormatterClass);
}

}  // namespace quillmar
