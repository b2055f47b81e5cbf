// Quillmar runtime layer: values whose type is known only at run time.
//
// A Variant holds one value and its type code (VarType): nothing (empty),
// null, an integer of one of eight widths, a float, money, a date, a
// Boolean, text, an error code, an opaque interface reference, a reference
// to another Variant, or an array of elements of one type with one or more
// dimensions, each with its own bounds. Variants are values: copying one
// copies its text and array elements; a reference (ByRef) or interface
// variant does not own what it points to.
//
//   Variant v = 42;                       // varInteger
//   VarToStr(Variant(2.5))                -> "2.5"
//   Variant a = VarArrayCreate({1, 3}, varInteger);
//   VarArrayPut(a, 7, {2});  VarArrayHighBound(a, 1) -> 3
//
// Not thread-safe per object; distinct Variants may be used from distinct
// threads. Conversion failures raise the EVariant... exceptions below.
#pragma once

#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Types.h>
#include <quillmar/rtl/Owned.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace quillmar {

struct TFormatSettings;  // quillmar/rtl/FormatSettings.h

using TVarType = std::uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;   // 16-bit signed
inline constexpr TVarType varInteger = 0x0003;    // 32-bit signed
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;    // array elements, references
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varDecimal = 0x000E;    // named only; never held
inline constexpr TVarType varShortInt = 0x0010;   // 8-bit signed
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varRecord = 0x0024;     // named only; never held
inline constexpr TVarType varStrArg = 0x0048;
inline constexpr TVarType varObject = 0x0049;     // named only; never held
inline constexpr TVarType varUStrArg = 0x004A;    // named only; never held
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varAny = 0x0101;
inline constexpr TVarType varUString = 0x0102;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varByRef = 0x4000;

QUILLMAR_DECLARE_EXCEPTION(EVariantError, Exception);
// "Could not convert variant of type (<from>) into type (<to>)"
QUILLMAR_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
// "Overflow while converting variant of type (<from>) into type (<to>)"
QUILLMAR_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
// "Variant or safe array index out of bounds"
QUILLMAR_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);
// "Variant is not an array"
QUILLMAR_DECLARE_EXCEPTION(EVariantNotAnArrayError, EVariantError);
// "Error creating variant or safe array"
QUILLMAR_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError);

namespace detail {
struct TVarArrayData;
struct TVarArrayDeleter {
  void operator()(TVarArrayData* data) const noexcept;
};
}  // namespace detail

class Variant {
 public:
  Variant() noexcept {}
  Variant(std::int8_t v) noexcept : FVType(varShortInt) { FData.I = v; }
  Variant(std::uint8_t v) noexcept : FVType(varByte) { FData.I = v; }
  Variant(std::int16_t v) noexcept : FVType(varSmallint) { FData.I = v; }
  Variant(std::uint16_t v) noexcept : FVType(varWord) { FData.I = v; }
  Variant(std::int32_t v) noexcept : FVType(varInteger) { FData.I = v; }
  Variant(std::uint32_t v) noexcept : FVType(varLongWord) { FData.I = v; }
  Variant(long v) noexcept : FVType(varInt64) { FData.I = v; }
  Variant(long long v) noexcept : FVType(varInt64) { FData.I = v; }
  Variant(unsigned long v) noexcept : Variant(static_cast<unsigned long long>(v)) {}
  Variant(unsigned long long v) noexcept : FVType(varUInt64) {
    FData.I = static_cast<std::int64_t>(v);
  }
  Variant(float v) noexcept : FVType(varSingle) { FData.S = v; }
  Variant(double v) noexcept : FVType(varDouble) { FData.D = v; }
  // Variants hold no wider float: a long double is kept as a double.
  Variant(long double v) noexcept : FVType(varDouble) { FData.D = static_cast<double>(v); }
  Variant(bool v) noexcept : FVType(varBoolean) { FData.B = v; }
  Variant(Currency v) noexcept : FVType(varCurrency) { FData.I = v.Value; }
  Variant(TDateTime v) noexcept : FVType(varDate) { FData.D = v.Value; }
  // Text is held as varUString; a null pointer is the empty text.
  Variant(std::string_view v) : FVType(varUString), FString(v) {}
  Variant(const std::string& v) : FVType(varUString), FString(v) {}
  Variant(const char* v) : Variant(v ? std::string_view(v) : std::string_view()) {}
  // Not silently an integer or a Boolean: say which variant is meant.
  Variant(char) = delete;
  Variant(char16_t) = delete;
  template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>)
  Variant(T*) = delete;

  // Text held under another string type code: varOleStr, varStrArg,
  // varString or varUString. Other codes raise EVariantTypeCastError.
  static Variant FromString(std::string_view Text, TVarType StringType);
  // An error code (varError).
  static Variant FromError(std::int32_t Code) noexcept;
  // An opaque reference (varDispatch, varUnknown or varAny); not owned.
  static Variant FromInterface(TVarType InterfaceType, const void* Ref);
  // A reference to Target (varVariant | varByRef); Target must outlive it.
  static Variant ByRef(Variant& Target) noexcept;

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  TVarType VType() const noexcept { return FVType; }

  // Reads the value converted to the asked type, as VarAsType converts.
  std::int64_t AsInt64() const;
  std::uint64_t AsUInt64() const;
  std::int32_t AsInteger() const;
  double AsDouble() const;
  bool AsBoolean() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  std::string AsString() const;

  // The referenced Variant of a ByRef variant, else this one.
  const Variant& Deref() const noexcept;
  // Payload of an error or interface variant (0 / null for other types).
  std::int32_t ErrorCode() const noexcept;
  const void* InterfaceRef() const noexcept;

  // Same type code and same value; arrays compare bounds and elements.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  friend struct VariantAccess;
  // Every integer type lives in I (UInt64 as its bit pattern).
  union Payload {
    std::int64_t I;
    double D;
    float S;
    bool B;
    const void* P;
    Variant* Ref;
  };
  TVarType FVType = varEmpty;
  Payload FData{};
  std::string FString;
  TOwned<detail::TVarArrayData, detail::TVarArrayDeleter> FArray;
};

// Null and Unassigned (empty) values.
Variant Null() noexcept;
Variant Unassigned() noexcept;

TVarType VarType(const Variant& V) noexcept;
bool VarIsEmpty(const Variant& V) noexcept;
bool VarIsNull(const Variant& V) noexcept;
bool VarIsArray(const Variant& V) noexcept;
// True for the four string type codes.
bool VarIsStr(const Variant& V) noexcept;

// The design's names of type codes: "Empty", "Integer", "UString", ...;
// arrays "Array of <element>", references "ByRef <type>"; an unnamed code
// "$" and four hexadecimal digits.
std::string VarTypeAsText(TVarType VarType);

// The standard conversion to text. Empty and null give ""; integers their
// decimal digits; Single and Double the general form with at most 15
// significant digits (a Single as the shortest decimal that reads back as
// it); Currency its plain decimal with up to four decimals and no symbol;
// a date the short date and, unless the time is midnight, a blank and the
// long time; Booleans "True" or "False"; strings themselves. Error,
// interface and array variants raise EVariantTypeCastError.
std::string VarToStr(const Variant& V);
std::string VarToStr(const Variant& V, const TFormatSettings& Settings);
// As VarToStr under strict rules: false, and Text untouched, for null and
// for every variant VarToStr rejects.
bool TryVarToStr(const Variant& V, std::string& Text, const TFormatSettings& Settings);

// The value converted to another simple type: between all numeric,
// Boolean, money and date types (true is 1; out of range raises
// EVariantOverflowError; floats round half to even), from text by parsing
// ("True"/"False", integers with "$" hex, floats with either "." or the
// locale's decimal separator) and to text by VarToStr. Empty converts to
// zero, false or "". Null and the other types raise EVariantTypeCastError.
Variant VarAsType(const Variant& V, TVarType VarType);

// Arrays. Bounds are pairs of low and high bound, one pair per dimension
// ({0, 9} is ten elements; high = low - 1 is an empty dimension). Elements
// start as empty (varVariant) or zero / false / "" of ElementType, which is
// any held simple type or varVariant. Bad bounds or element types, and more
// than 16,777,216 elements, raise EVariantArrayCreateError; dimensions are
// numbered from 1.
Variant VarArrayCreate(std::initializer_list<std::int32_t> Bounds, TVarType ElementType);
// A one-dimensional varVariant array of the values, bounds 0..size-1.
Variant VarArrayOf(std::initializer_list<Variant> Values);
int VarArrayDimCount(const Variant& A) noexcept;  // 0 for a non-array
std::int32_t VarArrayLowBound(const Variant& A, int Dim);
std::int32_t VarArrayHighBound(const Variant& A, int Dim);
// One index per dimension; out-of-range indices raise EVariantBadIndexError,
// a non-array EVariantNotAnArrayError. Put converts Value to the element type.
Variant VarArrayGet(const Variant& A, std::initializer_list<std::int32_t> Indices);
void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<std::int32_t> Indices);

}  // namespace quillmar
