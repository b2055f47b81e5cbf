// Quillmar runtime layer: published properties of our own classes.
//
// A class publishes properties with one line each. In the class body:
//
//   class TPlayer : public TPersistent {
//    public:
//     QUILLMAR_PUBLISHED_CLASS(TPlayer)
//     const std::string& Name() const;  void SetName(std::string_view);
//     int Number() const;               void SetNumber(int);
//     TColor Shirt = clRed;             // a field works as well
//   };
//
// and in exactly one source file:
//
//   QUILLMAR_PUBLISHED(TPlayer, TPersistent,
//     QUILLMAR_PROPERTY(Name, &TPlayer::Name, &TPlayer::SetName)
//     QUILLMAR_PROPERTY(Number, &TPlayer::Number, &TPlayer::SetNumber)
//     QUILLMAR_PROPERTY(Shirt, &TPlayer::Shirt, &TPlayer::Shirt)
//     QUILLMAR_PROPERTY(Initials, [](const TPlayer& p) { return p.Name().substr(0, 1); },
//                       nullptr))
//
// A getter is a const member function, a data member or a captureless
// lambda taking the object; a setter a member function, a data member, a
// lambda taking the object and the value, or nullptr (read-only). A
// write-only property names its value type: QUILLMAR_PROPERTY_WRITEONLY(
// Name, Type, Setter). Lambdas whose bodies hold a comma outside
// parentheses go in parentheses.
//
// The kind and declared type name follow from the value type: bool and
// enumerations or sets declared with QUILLMAR_ENUM / QUILLMAR_SET, the
// integer, character and floating-point types, TColor, TCursor, TDateTime,
// std::string, Variant, a pointer to a class of the model (its
// StaticClassName), std::function (an event, kind tkMethod). QUILLMAR_
// PROPERTY_AS gives another declared type name (TDate, TTime); QUILLMAR_
// PROPERTY_OPAQUE declares a readable property of a kind whose value is
// never read (a record, a pointer, an interface, ...). QUILLMAR_PROPERTY_
// NOT_STORED is left out of component streaming.
//
// A class's properties are its own and its ancestors', the ancestors'
// first. A class that declares no table has its nearest ancestor's; a class
// none of whose ancestors has one reports no type information.
//
// Tables are constant data built at compile time: nothing runs at start-up.
#pragma once

#include <quillmar/rtl/Object.h>
#include <quillmar/rtl/Reflection.h>
#include <quillmar/rtl/Types.h>
#include <quillmar/rtl/Variant.h>

#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace quillmar {

// A published property of our object model: what the reflection interface
// shows, and how to read and write it. The accessors that do not fit the
// property's kind are null.
struct TPublishedProp : TPropInfo {
  std::int32_t (*GetOrd)(const TObject&) = nullptr;
  void (*SetOrd)(TObject&, std::int32_t) = nullptr;
  std::int64_t (*GetInt64)(const TObject&) = nullptr;
  void (*SetInt64)(TObject&, std::int64_t) = nullptr;
  long double (*GetFloat)(const TObject&) = nullptr;
  void (*SetFloat)(TObject&, long double) = nullptr;
  std::string (*GetStr)(const TObject&) = nullptr;
  void (*SetStr)(TObject&, std::string_view) = nullptr;
  Variant (*GetVariant)(const TObject&) = nullptr;
  void (*SetVariant)(TObject&, const Variant&) = nullptr;
  TObject* (*GetObject)(const TObject&) = nullptr;
  // False, and nothing set, when the object is not of the declared class.
  bool (*SetObject)(TObject&, TObject*) = nullptr;
};

struct TClassInfo {
  std::string_view ClassName;
  const TClassInfo* (*Parent)() = nullptr;  // null: no ancestor publishes
  std::span<const TPublishedProp> Props;    // this class's own

  // Counting and indexing the ancestors' properties first.
  int PropertyCount() const noexcept;
  const TPublishedProp& Property(int Index) const;
};

// The reflected view of Obj; a null Obj gives a null view.
TReflected Reflect(const TObject* Obj) noexcept;
inline TReflected Reflect(const TObject& Obj) noexcept { return Reflect(&Obj); }

// Whether a view shows one of our objects, and which.
const TObject* ReflectedTObject(const TReflected& View) noexcept;

namespace detail {

enum class TAccess : std::uint8_t { None, Ord, Int64, Float, Str, Variant, Object, Method };

struct TPropShape {
  TAccess Access = TAccess::None;
  TTypeKind Kind = TTypeKind::tkUnknown;
  std::string_view TypeName;
  PTypeInfo Info = nullptr;
};

template <class T>
struct TIsFunction : std::false_type {};
template <class R, class... A>
struct TIsFunction<std::function<R(A...)>> : std::true_type {};

inline constexpr TTypeInfo kDateTimeInfo = FloatType("TDateTime", 8, TFloatType::ftDouble);

template <class T>
consteval TPropShape ShapeOf() {
  if constexpr (std::is_same_v<T, TColor>) {
    return {TAccess::Ord, TTypeKind::tkInteger, "TColor", nullptr};
  } else if constexpr (std::is_same_v<T, TCursor>) {
    return {TAccess::Ord, TTypeKind::tkInteger, "TCursor", nullptr};
  } else if constexpr (std::is_same_v<T, TDateTime>) {
    return {TAccess::Float, TTypeKind::tkFloat, "TDateTime", &kDateTimeInfo};
  } else if constexpr (std::is_same_v<T, std::string>) {
    return {TAccess::Str, TTypeKind::tkUString, "string", nullptr};
  } else if constexpr (std::is_same_v<T, Variant>) {
    return {TAccess::Variant, TTypeKind::tkVariant, "Variant", nullptr};
  } else if constexpr (TIsFunction<T>::value) {
    return {TAccess::Method, TTypeKind::tkMethod, "TNotifyEvent", nullptr};
  } else if constexpr (std::is_pointer_v<T>) {
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;
    static_assert(std::is_base_of_v<TObject, C>, "a class property points to a TObject");
    return {TAccess::Object, TTypeKind::tkClass, C::StaticClassName(), nullptr};
  } else {
    constexpr PTypeInfo info = TypeInfo<T>();
    static_assert(info->Kind != TTypeKind::tkSet || sizeof(T) <= 4,
                  "a published set has at most 32 elements");
    constexpr TAccess access = info->Kind == TTypeKind::tkFloat   ? TAccess::Float
                               : info->Kind == TTypeKind::tkInt64 ? TAccess::Int64
                                                                  : TAccess::Ord;
    return {access, info->Kind, info->Name, info};
  }
}

template <class Get, class C>
using TGetValue = std::remove_cvref_t<std::invoke_result_t<Get, const C&>>;

template <class C, auto Get>
decltype(auto) ReadValue(const TObject& Obj) {
  return std::invoke(Get, static_cast<const C&>(Obj));
}

template <class C, auto Set, class V>
void WriteValue(TObject& Obj, V&& Value) {
  if constexpr (std::is_member_object_pointer_v<decltype(Set)>) {
    static_cast<C&>(Obj).*Set = std::forward<V>(Value);
  } else {
    std::invoke(Set, static_cast<C&>(Obj), std::forward<V>(Value));
  }
}

template <class T>
std::int32_t ToOrd(const T& Value) {
  if constexpr (requires { Value.Data(); }) {
    std::int32_t bits = 0;
    std::memcpy(&bits, Value.Data(), sizeof(T));
    return bits;
  } else {
    return static_cast<std::int32_t>(Value);
  }
}

template <class T>
T FromOrd(std::int32_t Bits) {
  if constexpr (requires(T v) { v.Data(); }) {
    T value;
    std::memcpy(value.Data(), &Bits, sizeof(T));
    return value;
  } else {
    return static_cast<T>(Bits);
  }
}

template <class C, class T, auto Get>
constexpr void AddReaders(TPublishedProp& P) {
  constexpr TAccess access = ShapeOf<T>().Access;
  if constexpr (access == TAccess::Ord) {
    P.GetOrd = [](const TObject& o) { return ToOrd<T>(ReadValue<C, Get>(o)); };
  } else if constexpr (access == TAccess::Int64) {
    P.GetInt64 = [](const TObject& o) { return static_cast<std::int64_t>(ReadValue<C, Get>(o)); };
  } else if constexpr (access == TAccess::Float) {
    if constexpr (std::is_same_v<T, TDateTime>) {
      P.GetFloat = [](const TObject& o) -> long double { return ReadValue<C, Get>(o).Value; };
    } else {
      P.GetFloat = [](const TObject& o) -> long double { return ReadValue<C, Get>(o); };
    }
  } else if constexpr (access == TAccess::Str) {
    P.GetStr = [](const TObject& o) { return std::string(ReadValue<C, Get>(o)); };
  } else if constexpr (access == TAccess::Variant) {
    P.GetVariant = [](const TObject& o) { return Variant(ReadValue<C, Get>(o)); };
  } else if constexpr (access == TAccess::Object) {
    P.GetObject = [](const TObject& o) -> TObject* {
      return const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(ReadValue<C, Get>(o));
    };
  }
}

template <class C, class T, auto Set>
constexpr void AddWriters(TPublishedProp& P) {
  constexpr TAccess access = ShapeOf<T>().Access;
  if constexpr (access == TAccess::Ord) {
    P.SetOrd = [](TObject& o, std::int32_t v) { WriteValue<C, Set>(o, FromOrd<T>(v)); };
  } else if constexpr (access == TAccess::Int64) {
    P.SetInt64 = [](TObject& o, std::int64_t v) { WriteValue<C, Set>(o, static_cast<T>(v)); };
  } else if constexpr (access == TAccess::Float) {
    if constexpr (std::is_same_v<T, TDateTime>) {
      P.SetFloat = [](TObject& o, long double v) {
        WriteValue<C, Set>(o, TDateTime(static_cast<double>(v)));
      };
    } else {
      P.SetFloat = [](TObject& o, long double v) { WriteValue<C, Set>(o, static_cast<T>(v)); };
    }
  } else if constexpr (access == TAccess::Str) {
    P.SetStr = [](TObject& o, std::string_view v) { WriteValue<C, Set>(o, std::string(v)); };
  } else if constexpr (access == TAccess::Variant) {
    P.SetVariant = [](TObject& o, const Variant& v) { WriteValue<C, Set>(o, v); };
  } else if constexpr (access == TAccess::Object) {
    P.SetObject = [](TObject& o, TObject* v) {
      using Target = std::remove_cv_t<std::remove_pointer_t<T>>;
      auto* target = dynamic_cast<Target*>(v);
      if (v != nullptr && target == nullptr) return false;
      WriteValue<C, Set>(o, target);
      return true;
    };
  }
}

template <class C, class T, auto Get, auto Set>
consteval TPublishedProp MakeProp(std::string_view Name, std::string_view TypeName) {
  constexpr TPropShape shape = ShapeOf<T>();
  TPublishedProp p;
  p.Name = Name;
  p.Kind = shape.Kind;
  p.TypeName = TypeName.empty() ? shape.TypeName : TypeName;
  p.TypeInfo = shape.Info;
  p.Readable = !std::is_null_pointer_v<decltype(Get)>;
  p.Writable = !std::is_null_pointer_v<decltype(Set)>;
  if constexpr (!std::is_null_pointer_v<decltype(Get)>) AddReaders<C, T, Get>(p);
  if constexpr (!std::is_null_pointer_v<decltype(Set)>) AddWriters<C, T, Set>(p);
  return p;
}

template <class C, auto Get, auto Set>
consteval TPublishedProp Publish(std::string_view Name, std::string_view TypeName = {}) {
  return MakeProp<C, TGetValue<decltype(Get), C>, Get, Set>(Name, TypeName);
}

template <class C, class T, auto Set>
consteval TPublishedProp PublishWriteOnly(std::string_view Name) {
  return MakeProp<C, T, nullptr, Set>(Name, {});
}

consteval TPublishedProp PublishOpaque(std::string_view Name, TTypeKind Kind,
                                       std::string_view TypeName) {
  TPublishedProp p;
  p.Name = Name;
  p.Kind = Kind;
  p.TypeName = TypeName;
  p.Readable = true;
  return p;
}

consteval TPublishedProp NotStored(TPublishedProp P) {
  P.Stored = false;
  return P;
}

template <class B>
const TClassInfo* InfoOf() noexcept {
  return &B::StaticClassInfo();
}

template <class B>
consteval auto ParentInfo() -> const TClassInfo* (*)() {
  if constexpr (requires { B::StaticClassInfo(); }) {
    return &InfoOf<B>;
  } else {
    return nullptr;
  }
}

}  // namespace detail
}  // namespace quillmar

// In one source file: the table of Class, derived from Base, one
// QUILLMAR_PROPERTY... line per property (no commas between them).
#define QUILLMAR_PUBLISHED(Class, Base, ...)                                                \
  const ::quillmar::TClassInfo& Class::StaticClassInfo() noexcept {                          \
    using Self = Class;                                                                      \
    static constexpr ::quillmar::TPublishedProp kProps[] = {__VA_ARGS__::quillmar::TPublishedProp{}}; \
    static constexpr ::quillmar::TClassInfo kInfo{                                           \
        Class::StaticClassName(), ::quillmar::detail::ParentInfo<Base>(),                    \
        std::span<const ::quillmar::TPublishedProp>(kProps, std::size(kProps) - 1)};        \
    return kInfo;                                                                            \
  }

#define QUILLMAR_PROPERTY(Name, Get, Set) \
  ::quillmar::detail::Publish<Self, Get, Set>(#Name),
#define QUILLMAR_PROPERTY_AS(Name, TypeName, Get, Set) \
  ::quillmar::detail::Publish<Self, Get, Set>(#Name, TypeName),
#define QUILLMAR_PROPERTY_NOT_STORED(Name, Get, Set) \
  ::quillmar::detail::NotStored(::quillmar::detail::Publish<Self, Get, Set>(#Name)),
#define QUILLMAR_PROPERTY_WRITEONLY(Name, Type, Set) \
  ::quillmar::detail::PublishWriteOnly<Self, Type, Set>(#Name),
#define QUILLMAR_PROPERTY_OPAQUE(Name, Kind, TypeName) \
  ::quillmar::detail::PublishOpaque(#Name, ::quillmar::TTypeKind::Kind, TypeName),
