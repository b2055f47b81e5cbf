// Quillmar runtime layer: run-time descriptions of types.
//
// A TTypeInfo tells what a value of some type is: its kind, its declared
// name, and for ordinal types its range and size, for enumerations their
// identifiers, for sets their element type. Descriptors are constant data
// with static lifetime; a PTypeInfo never owns anything and never dangles.
//
// Declaring a C++ enumeration with its descriptor, at namespace scope:
//   QUILLMAR_ENUM(TBorderStyle, bsNone, bsSingle, bsSizeable)
//   QUILLMAR_SET(TBorderStyles, TBorderStyle)     // a TSet<TBorderStyle>
//   TypeInfo<TBorderStyle>()->Name == "TBorderStyle"
// QUILLMAR_ENUM_INFO gives an existing enumeration (scoped or not) its
// descriptor; its identifiers must have the values 0, 1, 2, ... in order.
// Subranges and other descriptors are built with SubrangeType and SetType
// as constexpr values of their own.
//
// Set storage is a little-endian bit string: with the element range
// Low..High (within 0..255) and Base = 8 * (Low div 8), element e is bit
// e - Base, found in byte (e - Base) div 8 at bit (e - Base) mod 8. A set
// takes (High div 8) - (Low div 8) + 1 bytes, three rounded up to four.
//
// Everything here is immutable or a pure function: safe from any thread.
#pragma once

#include <array>
#include <type_traits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillmar {

enum class TTypeKind : std::uint8_t {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass,
  tkMethod, tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface,
  tkInt64, tkDynArray, tkUString, tkClassRef, tkPointer, tkProcedure, tkMRecord
};

enum class TFloatType : std::uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// The identifiers of an enumeration in order of value from 0, as a view of
// constant data. Not a std::span: resolving span's constructors costs every
// file that includes this header a tenth of a second.
struct TIdentifierList {
  const std::string_view* Data = nullptr;
  std::size_t Count = 0;

  constexpr std::size_t size() const noexcept { return Count; }
  constexpr const std::string_view& operator[](std::size_t I) const noexcept { return Data[I]; }
  constexpr const std::string_view* begin() const noexcept { return Data; }
  constexpr const std::string_view* end() const noexcept { return Data + Count; }
};

struct TTypeInfo {
  TTypeKind Kind = TTypeKind::tkUnknown;
  std::string_view Name;
  // Bytes of one value: ordinals and floats their size, sets their storage.
  int OrdSize = 0;
  // Ordinal kinds: the range.
  std::int64_t MinValue = 0;
  std::int64_t MaxValue = 0;
  // Enumerations: the enumeration a subrange is cut from (null: this one),
  // and the base's identifiers in order of value from 0.
  const TTypeInfo* BaseType = nullptr;
  TIdentifierList Identifiers;
  // Sets: the element type.
  const TTypeInfo* CompType = nullptr;
  // Floats: the representation.
  TFloatType FloatType = TFloatType::ftDouble;

  constexpr bool IsOrdinal() const noexcept {
    return Kind == TTypeKind::tkInteger || Kind == TTypeKind::tkChar ||
           Kind == TTypeKind::tkEnumeration || Kind == TTypeKind::tkWChar ||
           Kind == TTypeKind::tkInt64;
  }
  constexpr const TTypeInfo* EnumBase() const noexcept { return BaseType ? BaseType : this; }
};
using PTypeInfo = const TTypeInfo*;

namespace detail {

// Not constexpr: reaching it during constant evaluation is a compile error.
[[noreturn]] void InvalidTypeDeclaration();

constexpr int SetBytes(std::int64_t low, std::int64_t high) noexcept {
  const int bytes = static_cast<int>(high / 8 - low / 8 + 1);
  return bytes == 3 ? 4 : bytes;
}

constexpr bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr std::size_t CountIdentifiers(std::string_view list) {
  std::size_t n = 1;
  for (char c : list) n += c == ',' ? 1 : 0;
  return n;
}

// "a, b ,c" -> {"a", "b", "c"}; an empty item or one with a value fails.
template <std::size_t N>
constexpr std::array<std::string_view, N> SplitIdentifiers(std::string_view list) {
  std::array<std::string_view, N> ids{};
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && IsBlank(item.front())) item.remove_prefix(1);
    while (!item.empty() && IsBlank(item.back())) item.remove_suffix(1);
    if (item.empty() || item.find_first_of("= ") != std::string_view::npos) {
      InvalidTypeDeclaration();
    }
    ids[i] = item;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return ids;
}

template <std::size_t N>
constexpr TTypeInfo EnumType(std::string_view name, std::size_t size,
                             const std::array<std::string_view, N>& ids) {
  TTypeInfo t;
  t.Kind = TTypeKind::tkEnumeration;
  t.Name = name;
  t.OrdSize = static_cast<int>(size);
  t.MaxValue = static_cast<std::int64_t>(N) - 1;
  t.Identifiers = {ids.data(), N};
  return t;
}

constexpr TTypeInfo OrdinalType(TTypeKind kind, std::string_view name, int size,
                                std::int64_t low, std::int64_t high) {
  TTypeInfo t;
  t.Kind = kind;
  t.Name = name;
  t.OrdSize = size;
  t.MinValue = low;
  t.MaxValue = high;
  return t;
}

constexpr TTypeInfo FloatType(std::string_view name, int size, TFloatType type) {
  TTypeInfo t;
  t.Kind = TTypeKind::tkFloat;
  t.Name = name;
  t.OrdSize = size;
  t.FloatType = type;
  return t;
}

inline constexpr std::array<std::string_view, 2> kBooleanIds{"False", "True"};

// Descriptors of the built-in types. UInt64's range is recorded as the
// signed 64-bit range it shares storage with.
inline constexpr TTypeInfo kBooleanInfo = EnumType("Boolean", 1, kBooleanIds);
inline constexpr TTypeInfo kShortIntInfo =
    OrdinalType(TTypeKind::tkInteger, "ShortInt", 1, -128, 127);
inline constexpr TTypeInfo kByteInfo = OrdinalType(TTypeKind::tkInteger, "Byte", 1, 0, 255);
inline constexpr TTypeInfo kSmallIntInfo =
    OrdinalType(TTypeKind::tkInteger, "SmallInt", 2, -32768, 32767);
inline constexpr TTypeInfo kWordInfo = OrdinalType(TTypeKind::tkInteger, "Word", 2, 0, 65535);
inline constexpr TTypeInfo kIntegerInfo =
    OrdinalType(TTypeKind::tkInteger, "Integer", 4, INT32_MIN, INT32_MAX);
inline constexpr TTypeInfo kCardinalInfo =
    OrdinalType(TTypeKind::tkInteger, "Cardinal", 4, 0, UINT32_MAX);
inline constexpr TTypeInfo kInt64Info =
    OrdinalType(TTypeKind::tkInt64, "Int64", 8, INT64_MIN, INT64_MAX);
inline constexpr TTypeInfo kUInt64Info =
    OrdinalType(TTypeKind::tkInt64, "UInt64", 8, INT64_MIN, INT64_MAX);
inline constexpr TTypeInfo kAnsiCharInfo = OrdinalType(TTypeKind::tkChar, "AnsiChar", 1, 0, 255);
inline constexpr TTypeInfo kCharInfo = OrdinalType(TTypeKind::tkWChar, "Char", 2, 0, 65535);
inline constexpr TTypeInfo kSingleInfo = FloatType("Single", 4, TFloatType::ftSingle);
inline constexpr TTypeInfo kDoubleInfo = FloatType("Double", 8, TFloatType::ftDouble);
inline constexpr TTypeInfo kExtendedInfo =
    FloatType("Extended", sizeof(long double), TFloatType::ftExtended);

}  // namespace detail

constexpr PTypeInfo QuillmarTypeInfoOf(bool*) noexcept { return &detail::kBooleanInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(std::int8_t*) noexcept { return &detail::kShortIntInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(std::uint8_t*) noexcept { return &detail::kByteInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(std::int16_t*) noexcept { return &detail::kSmallIntInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(std::uint16_t*) noexcept { return &detail::kWordInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(std::int32_t*) noexcept { return &detail::kIntegerInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(std::uint32_t*) noexcept { return &detail::kCardinalInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(std::int64_t*) noexcept { return &detail::kInt64Info; }
constexpr PTypeInfo QuillmarTypeInfoOf(std::uint64_t*) noexcept { return &detail::kUInt64Info; }
constexpr PTypeInfo QuillmarTypeInfoOf(char*) noexcept { return &detail::kAnsiCharInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(char16_t*) noexcept { return &detail::kCharInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(float*) noexcept { return &detail::kSingleInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(double*) noexcept { return &detail::kDoubleInfo; }
constexpr PTypeInfo QuillmarTypeInfoOf(long double*) noexcept { return &detail::kExtendedInfo; }

// The descriptor of T: a built-in type above, or one declared with the
// macros below (found by argument-dependent lookup in T's namespace).
template <typename T>
constexpr PTypeInfo TypeInfo() noexcept {
  return QuillmarTypeInfoOf(static_cast<T*>(nullptr));
}

// The descriptor of a subrange Low..High of an ordinal type. A subrange of
// an enumeration keeps the base's identifiers and names it as its base.
constexpr TTypeInfo SubrangeType(std::string_view Name, PTypeInfo Of, std::int64_t Low,
                                 std::int64_t High) {
  if (!Of->IsOrdinal() || Low > High || Low < Of->MinValue || High > Of->MaxValue) {
    detail::InvalidTypeDeclaration();
  }
  TTypeInfo t = *Of;
  t.Name = Name;
  t.MinValue = Low;
  t.MaxValue = High;
  if (Of->Kind == TTypeKind::tkEnumeration) t.BaseType = Of->EnumBase();
  return t;
}

// The descriptor of a set over an ordinal type whose range lies in 0..255.
constexpr TTypeInfo SetType(std::string_view Name, PTypeInfo Element) {
  if (!Element->IsOrdinal() || Element->MinValue < 0 || Element->MaxValue > 255) {
    detail::InvalidTypeDeclaration();
  }
  TTypeInfo t;
  t.Kind = TTypeKind::tkSet;
  t.Name = Name;
  t.CompType = Element;
  t.OrdSize = detail::SetBytes(Element->MinValue, Element->MaxValue);
  return t;
}

// True for the standard Boolean type and for enumerations whose base starts
// below zero; their values read as "True" (non-zero) and "False".
bool IsBooleanType(PTypeInfo Info) noexcept;

// The text of an ordinal value: the decimal value for integer kinds, "True"
// or "False" for Boolean types, the identifier for other enumerations (by
// position in the base's list). A value with no identifier gives its
// decimal value; so does a descriptor of any other kind.
std::string GetEnumName(PTypeInfo Info, std::int64_t Value);

// The ordinal of the identifier Name (letter case ignored) within the
// descriptor's range, the value of a decimal text for integer kinds, or -1.
std::int64_t GetEnumValue(PTypeInfo Info, std::string_view Name);

// Set storage of a set descriptor, laid out as above. Ordinals outside the
// element range are never members and are not stored.
int SetBaseOrdinal(PTypeInfo SetInfo) noexcept;
std::size_t SetStorageSize(PTypeInfo SetInfo) noexcept;
bool SetContains(PTypeInfo SetInfo, const void* Storage, std::int64_t Ordinal) noexcept;
void SetInclude(PTypeInfo SetInfo, void* Storage, std::int64_t Ordinal) noexcept;
void SetExclude(PTypeInfo SetInfo, void* Storage, std::int64_t Ordinal) noexcept;

// A set value over the ordinal type E (an enumeration with a descriptor, an
// 8-bit integer type or char), stored in the layout above.
template <typename E>
class TSet {
 public:
  static constexpr PTypeInfo ElementInfo = TypeInfo<E>();
  static constexpr std::int64_t Low = ElementInfo->MinValue;
  static constexpr std::int64_t High = ElementInfo->MaxValue;
  static_assert(Low >= 0 && High <= 255, "set elements must lie within 0..255");
  static constexpr int Base = static_cast<int>(Low / 8 * 8);
  static constexpr std::size_t Size = static_cast<std::size_t>(detail::SetBytes(Low, High));

  constexpr TSet() noexcept = default;
  constexpr TSet(std::initializer_list<E> Members) noexcept {
    for (E e : Members) Include(e);
  }

  constexpr TSet& Include(E e) noexcept {
    if (InRange(e)) FBits[Bit(e) / 8] |= static_cast<std::uint8_t>(1u << (Bit(e) % 8));
    return *this;
  }
  constexpr TSet& Exclude(E e) noexcept {
    if (InRange(e)) FBits[Bit(e) / 8] &= static_cast<std::uint8_t>(~(1u << (Bit(e) % 8)));
    return *this;
  }
  constexpr bool Contains(E e) const noexcept {
    return InRange(e) && ((FBits[Bit(e) / 8] >> (Bit(e) % 8)) & 1u) != 0;
  }
  constexpr bool Empty() const noexcept { return *this == TSet(); }

  friend constexpr TSet operator+(TSet a, const TSet& b) noexcept {
    for (std::size_t i = 0; i < Size; ++i) a.FBits[i] |= b.FBits[i];
    return a;
  }
  friend constexpr TSet operator-(TSet a, const TSet& b) noexcept {
    for (std::size_t i = 0; i < Size; ++i) a.FBits[i] &= static_cast<std::uint8_t>(~b.FBits[i]);
    return a;
  }
  friend constexpr TSet operator*(TSet a, const TSet& b) noexcept {
    for (std::size_t i = 0; i < Size; ++i) a.FBits[i] &= b.FBits[i];
    return a;
  }
  friend constexpr bool operator==(const TSet&, const TSet&) noexcept = default;

  // The storage, for the operations that take a set by reference to it.
  const std::uint8_t* Data() const noexcept { return FBits.data(); }
  std::uint8_t* Data() noexcept { return FBits.data(); }

 private:
  // A plain char is signed here; its ordinal is its code 0..255 all the same.
  static constexpr std::int64_t Ord(E e) noexcept {
    if constexpr (std::is_same_v<E, char>) {
      return static_cast<unsigned char>(e);
    } else {
      return static_cast<std::int64_t>(e);
    }
  }
  static constexpr bool InRange(E e) noexcept {
    const auto v = Ord(e);
    return v >= Low && v <= High;
  }
  static constexpr std::size_t Bit(E e) noexcept { return static_cast<std::size_t>(Ord(e) - Base); }

  std::array<std::uint8_t, Size> FBits{};
};

}  // namespace quillmar

// Declares enum Name : std::uint8_t { identifiers } and its descriptor.
#define QUILLMAR_ENUM(Name, ...)          \
  enum Name : std::uint8_t { __VA_ARGS__ }; \
  QUILLMAR_ENUM_INFO(Name, __VA_ARGS__)

// Gives an existing enumeration Name, whose identifiers are listed in value
// order from 0, its descriptor.
#define QUILLMAR_ENUM_INFO(Name, ...)                                              \
  inline constexpr auto QuillmarEnumIds_##Name =                                   \
      ::quillmar::detail::SplitIdentifiers<::quillmar::detail::CountIdentifiers(   \
          #__VA_ARGS__)>(#__VA_ARGS__);                                            \
  inline constexpr ::quillmar::TTypeInfo QuillmarTypeInfo_##Name =                 \
      ::quillmar::detail::EnumType(#Name, sizeof(Name), QuillmarEnumIds_##Name);   \
  constexpr ::quillmar::PTypeInfo QuillmarTypeInfoOf(Name*) noexcept {             \
    return &QuillmarTypeInfo_##Name;                                               \
  }

// Declares the set type Name over Element (a TSet<Element> of its own type,
// so that its descriptor is found from the namespace the macro is used in)
// and its descriptor, named Name.
#define QUILLMAR_SET(Name, Element)                                                \
  struct Name : ::quillmar::TSet<Element> {                                        \
    using ::quillmar::TSet<Element>::TSet;                                         \
    constexpr Name() noexcept = default;                                           \
    constexpr Name(const ::quillmar::TSet<Element>& s) noexcept                    \
        : ::quillmar::TSet<Element>(s) {}                                          \
  };                                                                               \
  inline constexpr ::quillmar::TTypeInfo QuillmarTypeInfo_##Name =                 \
      ::quillmar::SetType(#Name, ::quillmar::TypeInfo<Element>());                 \
  constexpr ::quillmar::PTypeInfo QuillmarTypeInfoOf(Name*) noexcept {             \
    return &QuillmarTypeInfo_##Name;                                               \
  }
