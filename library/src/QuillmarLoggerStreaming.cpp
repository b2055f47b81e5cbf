// What a logger reads from a stored form beside its published properties.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Filer.h>

#include <string>

namespace quillmar {

namespace {

// Tries QMDestination1, QMDestination2 and so on, and returns the first name the owner does not
// already hold.
std::string FreeDestinationName(const TComponent& Owner) {
  for (int n = 1;; ++n) {
    std::string name = "QMDestination" + std::to_string(n);
    if (Owner.FindComponent(name) == nullptr) return name;
  }
}

// Reads the value and drops it, so stored forms that still carry these properties load without
// error.
void Discard(const TFormValue&) {}

}  // namespace

void TQuillmarLogger::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  Filer.DefineProperty(
      "DestinationDetails",
      [this](const TFormValue& Value) {
        // Any value other than a string stops the read with EReadError.
        if (Value.Kind != TFormValue::TKind::String) throw EReadError("Invalid property value");
        // With no owner, the logger itself owns the new destination.
        TComponent& owner = Owner() != nullptr ? *Owner() : *this;
        auto* destination = new TQuillmarDestination(&owner);  // owner frees it
        destination->SetName(FreeDestinationName(owner));
        destination->SetAsString(Value.Text);
        // SetDestination registers for free notification, so freeing this destination clears the
        // logger's pointer.
        SetDestination(destination);
      },
      {}, false);
  Filer.DefineProperty("HexNumPrefix", Discard, {}, false);
  Filer.DefineProperty("HexViewWidth", Discard, {}, false);
  Filer.DefineProperty("QuoteChar", Discard, {}, false);
}

}  // namespace quillmar
