/*
 * Gives components an ownership tree and a two-way link for destruction notices. An owner deletes
 * the components it owns when it is destroyed, and each component removes itself from its owner.
 * FreeNotification links two components, so whichever is destroyed first calls Notification with
 * opRemove on the other. BeforeDestruction does this teardown once, guarded by FDestroying, and
 * derived destructors call it early.
 */
#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/Published.h>
#include <quillmar/rtl/StrUtils.h>

#include <algorithm>
#include <cctype>

namespace quillmar {

namespace {

void Erase(std::vector<TComponent*>& list, TComponent* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  BeforeDestruction();
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
  // Derived destructors call this too, so every call after the first must do nothing.
  if (FDestroying) return;
  FDestroying = true;
  // Tell everyone who asked; each may unhook itself while being told.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // Drops the back link first, so the other component's own teardown can never notify this
    // half-destroyed one.
    Erase(other->FFreeNotifies, this);
    other->Notification(this, TOperation::opRemove);
  }
  // Owned components go last-created first, as their owner's list shrinks.
  while (!FComponents.empty()) {
    TComponent* child = FComponents.back();
    delete child;  // its destructor removes it from FComponents
  }
}

void TComponent::SetName(std::string_view Value) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  // Empty is allowed. Otherwise the name needs a letter or underscore, then letters, digits or
  // underscores: "_a1" passes, while "1a" and "a-b" throw.
  const bool valid =
      Value.empty() ||
      (letter(Value.front()) && std::all_of(Value.begin(), Value.end(), [&](char c) {
         return letter(c) || (c >= '0' && c <= '9');
       }));
  if (!valid) throw EComponentError("'" + std::string(Value) + "' is not a valid component name");
  FName = Value;
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
  // An empty name never matches, even a component whose name is empty.
  for (TComponent* c : FComponents)
    if (!AName.empty() && SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  // Links both sides, and each list keeps one entry per partner, so repeated calls add nothing.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
      AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  Erase(FFreeNotifies, AComponent);
  Erase(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove) RemoveFreeNotification(AComponent);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  Erase(FComponents, AComponent);
  AComponent->FOwner = nullptr;
  // While the owner is being torn down, children leaving it are not reported back to it.
  if (!FDestroying) Notification(AComponent, TOperation::opRemove);
}

QUILLMAR_PUBLISHED(TComponent, TPersistent,
  QUILLMAR_PROPERTY_NOT_STORED(Name, &TComponent::Name, &TComponent::SetName)
  QUILLMAR_PROPERTY(Tag, &TComponent::Tag, &TComponent::SetTag))

}  // namespace quillmar
