/*
 * Keeps an ordered list of items made by a factory and held by the collection; each item records
 * its collection so it can find its own position by pointer.
 */
#include <quillmar/rtl/Collection.h>
#include <quillmar/rtl/Exceptions.h>

#include <algorithm>
#include <string>

namespace quillmar {

int TCollectionItem::Index() const noexcept {
  if (FCollection == nullptr) return -1;
  const auto& items = FCollection->FItems;
  const auto it = std::find_if(items.begin(), items.end(),
                               [this](const auto& item) { return item.get() == this; });
  return static_cast<int>(it - items.begin());
}

TCollection::~TCollection() = default;

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EInvalidOperation("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<std::size_t>(Index)].get();
}

TCollectionItem* TCollection::Add() {
  FItems.push_back(FFactory());
  // Set after the factory returns, so Index can later search this collection for the item.
  FItems.back()->FCollection = this;
  return FItems.back().get();
}

void TCollection::Delete(int Index) {
  // Called only for its bounds check: an out-of-range index throws before erase could get an
  // invalid iterator.
  Items(Index);
  FItems.erase(FItems.begin() + Index);
}

void TCollection::Clear() { FItems.clear(); }

}  // namespace quillmar
