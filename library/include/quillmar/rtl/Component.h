// Quillmar runtime layer: named components in an ownership tree.
//
// A component with an owner is freed by that owner; freeing a component
// first frees the components it owns, then leaves its owner's list. Any
// component can ask to be told (Notification with opRemove) when another is
// being destroyed, which is how a logger learns that its destination went
// away.
//
// Components are created with new and passed to their owner, as in
//   auto* dest = new TQuillmarDestination(form);   // form deletes it
// or held by a std::unique_ptr when they have no owner.
// Not thread-safe: build and wire components on one thread.
#pragma once

#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Persistent.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

enum class TOperation { opInsert, opRemove };

// A name that is not an identifier.
QUILLMAR_DECLARE_EXCEPTION(EComponentError, Exception);

// Published: Name (not stored: the object line of a form carries it), Tag.
class TComponent : public TPersistent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TComponent)

  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;

  const std::string& Name() const noexcept { return FName; }
  // Empty, or an identifier (a letter or "_", then letters, digits and
  // "_"): form text names components by it. Raises EComponentError
  // "'<Value>' is not a valid component name" otherwise.
  void SetName(std::string_view Value);
  TComponent* Owner() const noexcept { return FOwner; }
  // A number for the application's own use.
  std::int64_t Tag() const noexcept { return FTag; }
  void SetTag(std::int64_t Value) noexcept { FTag = Value; }

  int ComponentCount() const noexcept { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const { return FComponents.at(static_cast<std::size_t>(Index)); }
  // The owned component of that name (compared ignoring ASCII case), or null.
  TComponent* FindComponent(std::string_view AName) const;

  // Asks to be told through Notification when AComponent is destroyed.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Whether this component is in its destructor.
  bool Destroying() const noexcept { return FDestroying; }

 protected:
  // Called on every component that asked for free-notification of
  // AComponent, and on the owner, when AComponent is inserted or removed.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Runs at the start of destruction, while every derived part still lives:
  // frees owned components and tells the free-notified. Derived destructors
  // that must be told first call it themselves.
  void BeforeDestruction();

 private:
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::int64_t FTag = 0;
  std::vector<TComponent*> FComponents;     // owned; deleted by this component
  std::vector<TComponent*> FFreeNotifies;   // not owned; told on destruction
  bool FDestroying = false;
};

}  // namespace quillmar
