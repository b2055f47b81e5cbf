// Quillmar runtime layer: collections, ordered lists of persistent items.
//
// A TCollection owns its items and makes new ones through the factory it
// was given, so that component streaming can rebuild a collection it reads:
//
//   class TColumn : public TCollectionItem { ... };
//   TCollection columns(&TCollection::Make<TColumn>);
//   auto* c = static_cast<TColumn*>(columns.Add());
//
// An item knows its collection and its index; its DisplayName is, unless a
// class says otherwise, its class name. Not thread-safe.
#pragma once

#include <quillmar/rtl/Persistent.h>
#include <quillmar/rtl/Published.h>

#include <memory>
#include <string>
#include <vector>

namespace quillmar {

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  QUILLMAR_CLASS_NAME(TCollectionItem)

  TCollection* Collection() const noexcept { return FCollection; }
  int Index() const noexcept;
  virtual std::string DisplayName() const { return ClassName(); }

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

class TCollection : public TPersistent {
 public:
  QUILLMAR_CLASS_NAME(TCollection)

  using TItemFactory = std::unique_ptr<TCollectionItem> (*)();
  template <class Item>
  static std::unique_ptr<TCollectionItem> Make() {
    return std::make_unique<Item>();
  }

  explicit TCollection(TItemFactory Factory = &Make<TCollectionItem>) : FFactory(Factory) {}
  ~TCollection() override;

  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Raises EInvalidOperation "List index out of bounds (<index>)".
  TCollectionItem* Items(int Index) const;
  // A new item from the factory, appended.
  TCollectionItem* Add();
  void Delete(int Index);
  void Clear();

 private:
  friend class TCollectionItem;
  TItemFactory FFactory;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
};

}  // namespace quillmar
