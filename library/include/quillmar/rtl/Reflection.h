// Quillmar runtime layer: what the logger may ask of a live object.
//
// The object sends never see a host's classes. They see a TReflected: a
// pointer to the object and the IReflector that knows its kind of host.
// Our own object model supplies one for every TObject (Reflect(obj), in
// quillmar/rtl/Published.h); QuillmarQt supplies one for every QObject. A
// host implements IReflector once, as a stateless object that lives as
// long as the process, and answers for any object of its kind:
//
//   - the run-time class name, and whether the class publishes properties;
//   - the published properties (TPropInfo) by index, in declaration order;
//   - the current value of a property through the reader of its kind;
//   - the component model: name, owner, owned components; a control's
//     parent and child controls; a collection's items and display names;
//     a font's summary.
//
// Enumerations and sets are described by the type descriptors of
// quillmar/rtl/TypeInfo.h: a property of kind tkEnumeration or tkSet
// carries its descriptor, from which value names and the element range
// come.
//
// Lifetimes: a TReflected borrows its object, which must outlive it, unless
// Holder keeps a value the host made for the read alive (a font copied out
// of a value property). Every string_view an IReflector returns, and every
// TPropInfo, lives at least as long as the object it describes.
//
// Threads: the readers run on the caller's thread and read the object as
// it is; a host whose objects belong to one thread is read from that one.
// Readers may raise whatever the host's getters raise; the caller lets it
// pass.
#pragma once

#include <quillmar/rtl/TypeInfo.h>
#include <quillmar/rtl/Variant.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmar {

class IReflector;

// One published property, as the host describes it.
struct TPropInfo {
  std::string_view Name;
  TTypeKind Kind = TTypeKind::tkUnknown;
  // The declared type's name: "Integer", "TColor", "TFont", "TAnchors".
  std::string_view TypeName;
  // The descriptor of an enumeration or set property; may be null for
  // every other kind.
  PTypeInfo TypeInfo = nullptr;
  bool Readable = false;
  bool Writable = false;
  // Whether component streaming writes it (a component's Name is not: the
  // object line carries it).
  bool Stored = true;
};

// A reflected view of one object, or of none (null Object). Cheap to copy.
struct TReflected {
  const IReflector* Reflector = nullptr;
  const void* Object = nullptr;
  // Keeps a value the host made for the read alive; null for live objects.
  std::shared_ptr<const void> Holder;

  explicit operator bool() const noexcept { return Object != nullptr && Reflector != nullptr; }
  // Two views of the same object are the same object: cycle checks use it.
  bool SameObject(const TReflected& Other) const noexcept {
    return Object == Other.Object && Reflector == Other.Reflector;
  }

  // Shorthands for the reflector's answers about this object; Object must
  // not be null.
  std::string_view ClassName() const;
  bool HasTypeInfo() const;
  int PropertyCount() const;
  const TPropInfo& Property(int Index) const;
  // The first property named Name, letter case of ASCII letters ignored, or
  // null. A name longer than 255 characters is never found.
  const TPropInfo* FindProperty(std::string_view Name) const;
};

// Summary of a font, as the property listing shows it.
struct TFontSummary {
  std::string Name;
  std::int32_t Size = 0;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

class IReflector {
 public:
  // ---- The class ----

  virtual std::string_view ClassName(const void* Obj) const = 0;
  // False: the class has no published-property information at all, and
  // the property calls below are never made for it.
  virtual bool HasTypeInfo(const void* Obj) const = 0;
  virtual int PropertyCount(const void* Obj) const = 0;
  // 0 <= Index < PropertyCount(Obj).
  virtual const TPropInfo& Property(const void* Obj, int Index) const = 0;

  // ---- Readers ----
  //
  // Prop is one of Obj's own TPropInfo records and is readable; each reader
  // is called only for the kinds named.

  // tkInteger, tkChar, tkWChar, tkEnumeration (the ordinal), tkSet (bit i
  // is element SetBase + i, as TypeInfo.h lays sets out; sets of at most 32
  // bits).
  virtual std::int32_t GetOrdProp(const void* Obj, const TPropInfo& Prop) const = 0;
  // tkInt64.
  virtual std::int64_t GetInt64Prop(const void* Obj, const TPropInfo& Prop) const = 0;
  // tkFloat.
  virtual long double GetFloatProp(const void* Obj, const TPropInfo& Prop) const = 0;
  // tkString, tkLString, tkWString, tkUString: UTF-8.
  virtual std::string GetStrProp(const void* Obj, const TPropInfo& Prop) const = 0;
  // tkVariant.
  virtual Variant GetVariantProp(const void* Obj, const TPropInfo& Prop) const = 0;
  // tkClass: the referenced object, or a null view.
  virtual TReflected GetObjectProp(const void* Obj, const TPropInfo& Prop) const = 0;
  // tkClassRef: the referenced class's name, empty for none.
  virtual std::string GetClassRefProp(const void* Obj, const TPropInfo& Prop) const;
  // tkMethod: the name of the handler, empty when none is assigned.
  virtual std::string GetMethodProp(const void* Obj, const TPropInfo& Prop) const;

  // ---- Component model ----
  //
  // The defaults say "not a component / control / collection / font".

  virtual bool IsComponent(const void* Obj) const;
  // The component's Name (may be empty).
  virtual std::string ComponentName(const void* Obj) const;
  virtual TReflected Owner(const void* Obj) const;
  virtual int ComponentCount(const void* Obj) const;
  virtual TReflected Component(const void* Obj, int Index) const;

  virtual bool IsControl(const void* Obj) const;
  // The windowed control holding this control, or a null view.
  virtual TReflected Parent(const void* Obj) const;
  // Controls that are not windowed have no children: 0.
  virtual int ControlCount(const void* Obj) const;
  virtual TReflected Control(const void* Obj, int Index) const;

  virtual bool IsCollection(const void* Obj) const;
  virtual int CollectionCount(const void* Obj) const;
  virtual TReflected CollectionItem(const void* Obj, int Index) const;
  // Of a collection item: its DisplayName (by default its class name).
  virtual std::string DisplayName(const void* Obj) const;

  // True, and Font filled, when Obj is a font.
  virtual bool FontSummary(const void* Obj, TFontSummary& Font) const;

 protected:
  ~IReflector() = default;
};

// Compares ASCII letters without regard to case: the rule for property
// names, both for lookup and for the order of the listing (where one name
// is a prefix of the other, the shorter comes first).
int ComparePropNames(std::string_view A, std::string_view B) noexcept;

}  // namespace quillmar
