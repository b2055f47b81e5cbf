// Our object model seen through the reflection interface.
#include <quillmar/rtl/Collection.h>
#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/Controls.h>
#include <quillmar/rtl/Graphics.h>
#include <quillmar/rtl/Published.h>

namespace quillmar {

// Counts inherited properties recursively through Parent, which is called to get the parent's
// class info, then adds this class's own.
int TClassInfo::PropertyCount() const noexcept {
  const TClassInfo* parent = Parent != nullptr ? Parent() : nullptr;
  return (parent != nullptr ? parent->PropertyCount() : 0) + static_cast<int>(Props.size());
}

// Indexes run over ancestors first. With 3 inherited and 2 own properties, Index 2 goes to the
// parent and Index 4 reads Props[1].
const TPublishedProp& TClassInfo::Property(int Index) const {
  const TClassInfo* parent = Parent != nullptr ? Parent() : nullptr;
  const int inherited = parent != nullptr ? parent->PropertyCount() : 0;
  if (Index < inherited) return parent->Property(Index);
  return Props[static_cast<std::size_t>(Index - inherited)];
}

namespace {

// Every Obj reaching this reflector is a TObject, because only Reflect in this file pairs
// kReflector with an object pointer.
const TObject& Of(const void* Obj) { return *static_cast<const TObject*>(Obj); }
// Assumes Prop came from this reflector's Property, which hands out TPublishedProp entries.
const TPublishedProp& Published(const TPropInfo& Prop) {
  return static_cast<const TPublishedProp&>(Prop);
}
template <class T>
const T* As(const void* Obj) {
  return dynamic_cast<const T*>(&Of(Obj));
}

class TObjectReflector final : public IReflector {
 public:
  std::string_view ClassName(const void* Obj) const override { return Of(Obj).ClassName(); }
  bool HasTypeInfo(const void* Obj) const override { return Of(Obj).ClassInfo() != nullptr; }
  // ClassInfo is used without a null check here; TReflected::FindProperty asks HasTypeInfo first.
  int PropertyCount(const void* Obj) const override {
    return Of(Obj).ClassInfo()->PropertyCount();
  }
  const TPropInfo& Property(const void* Obj, int Index) const override {
    return Of(Obj).ClassInfo()->Property(Index);
  }

  std::int32_t GetOrdProp(const void* Obj, const TPropInfo& Prop) const override {
    return Published(Prop).GetOrd(Of(Obj));
  }
  std::int64_t GetInt64Prop(const void* Obj, const TPropInfo& Prop) const override {
    return Published(Prop).GetInt64(Of(Obj));
  }
  long double GetFloatProp(const void* Obj, const TPropInfo& Prop) const override {
    return Published(Prop).GetFloat(Of(Obj));
  }
  std::string GetStrProp(const void* Obj, const TPropInfo& Prop) const override {
    return Published(Prop).GetStr(Of(Obj));
  }
  Variant GetVariantProp(const void* Obj, const TPropInfo& Prop) const override {
    return Published(Prop).GetVariant(Of(Obj));
  }
  // A null child yields an empty view.
  TReflected GetObjectProp(const void* Obj, const TPropInfo& Prop) const override {
    return Reflect(Published(Prop).GetObject(Of(Obj)));
  }

  bool IsComponent(const void* Obj) const override { return As<TComponent>(Obj) != nullptr; }
  std::string ComponentName(const void* Obj) const override {
    const auto* c = As<TComponent>(Obj);
    return c != nullptr ? c->Name() : std::string();
  }
  TReflected Owner(const void* Obj) const override {
    const auto* c = As<TComponent>(Obj);
    return Reflect(c != nullptr ? c->Owner() : nullptr);
  }
  int ComponentCount(const void* Obj) const override {
    const auto* c = As<TComponent>(Obj);
    return c != nullptr ? c->ComponentCount() : 0;
  }
  TReflected Component(const void* Obj, int Index) const override {
    return Reflect(As<TComponent>(Obj)->Components(Index));
  }

  bool IsControl(const void* Obj) const override { return As<TControl>(Obj) != nullptr; }
  TReflected Parent(const void* Obj) const override {
    const auto* c = As<TControl>(Obj);
    return Reflect(c != nullptr ? c->Parent() : nullptr);
  }
  // Children are counted only for TWinControl, so a TControl of another kind reports zero controls
  // even though IsControl is true.
  int ControlCount(const void* Obj) const override {
    const auto* c = As<TWinControl>(Obj);
    return c != nullptr ? c->ControlCount() : 0;
  }
  TReflected Control(const void* Obj, int Index) const override {
    return Reflect(As<TWinControl>(Obj)->Controls(Index));
  }

  bool IsCollection(const void* Obj) const override { return As<TCollection>(Obj) != nullptr; }
  int CollectionCount(const void* Obj) const override {
    const auto* c = As<TCollection>(Obj);
    return c != nullptr ? c->Count() : 0;
  }
  TReflected CollectionItem(const void* Obj, int Index) const override {
    return Reflect(As<TCollection>(Obj)->Items(Index));
  }
  // Collection items give their own display name; any other object gives its class name.
  std::string DisplayName(const void* Obj) const override {
    const auto* item = As<TCollectionItem>(Obj);
    return item != nullptr ? item->DisplayName() : std::string(Of(Obj).ClassName());
  }

  // Returns false for anything that is not a TFont. Otherwise it copies the name, the size and
  // four style flags.
  bool FontSummary(const void* Obj, TFontSummary& Font) const override {
    const auto* f = As<TFont>(Obj);
    if (f == nullptr) return false;
    Font.Name = f->Name();
    Font.Size = f->Size();
    const TFontStyles style = f->Style();
    Font.Bold = style.Contains(fsBold);
    Font.Italic = style.Contains(fsItalic);
    Font.Underline = style.Contains(fsUnderline);
    Font.StrikeOut = style.Contains(fsStrikeOut);
    return true;
  }
};

// Stateless and trivially destructible: safe to reach at any time, also
// during shut-down.
constinit const TObjectReflector kReflector;

}  // namespace

// A null object gives a default view; otherwise the view points at the shared reflector.
TReflected Reflect(const TObject* Obj) noexcept {
  TReflected view;
  if (Obj != nullptr) {
    view.Reflector = &kReflector;
    view.Object = Obj;
  }
  return view;
}

// Returns the TObject only for views made by Reflect, recognised by the reflector's address. Views
// from any other reflector give null.
const TObject* ReflectedTObject(const TReflected& View) noexcept {
  return View.Reflector == &kReflector ? static_cast<const TObject*>(View.Object) : nullptr;
}

}  // namespace quillmar
