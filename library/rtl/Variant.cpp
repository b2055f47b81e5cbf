/*
 * Variant holds a type tag FVType, a union FData for scalars, an FString for string types and an
 * owned FArray for arrays. A by-reference variant stores a pointer to another Variant, and most
 * queries resolve it through Deref. Arrays are TVarArrayData: per-dimension Low/Count bounds plus
 * a flat row-major vector of Variant elements. VarArrayCreate and VarArrayOf build them, and the
 * accessors reach elements by flattening an index list. Copying deep-copies the array, while
 * moving transfers it and leaves the source varEmpty.
 */
#include "VariantInternal.h"

#include <climits>

namespace quillmar {
namespace detail {

void TVarArrayDeleter::operator()(TVarArrayData* data) const noexcept { delete data; }

bool IsStringType(TVarType T) noexcept {
  return T == varOleStr || T == varStrArg || T == varString || T == varUString;
}

bool IsHeldSimpleType(TVarType T) noexcept {
  // Every tag up to varUnknown except varVariant counts as held directly; varDecimal (14) lies
  // above that range and is not included.
  if (T <= varUnknown) return T != varVariant;  // varDecimal (14) is above
  if (T >= varShortInt && T <= varUInt64) return true;
  return T == varStrArg || T == varString || T == varAny || T == varUString;
}

namespace {

bool IsArrayElementType(TVarType T) noexcept {
  // Typed elements exclude empty, null, any and string-argument tags; varVariant elements may hold
  // anything.
  if (T == varVariant) return true;
  return IsHeldSimpleType(T) && T != varEmpty && T != varNull && T != varAny && T != varStrArg;
}

// The value a new element of an array of T starts with.
Variant InitialElement(TVarType T) {
  if (T == varVariant) return Variant();
  // Strings start empty but keep the requested string tag.
  if (IsStringType(T)) return Variant::FromString("", T);
  if (T == varError) return Variant::FromError(0);
  if (T == varDispatch || T == varUnknown) return Variant::FromInterface(T, nullptr);
  // Numeric, Boolean, date and money types start from integer zero converted through VarAsType, so
  // varBoolean starts false and varDouble starts 0.0.
  return VarAsType(Variant(std::int32_t{0}), T);
}

[[noreturn]] void ThrowBadIndex() {
  throw EVariantBadIndexError("Variant or safe array index out of bounds");
}

const TVarArrayData& ArrayOf(const Variant& A) {
  // Deref lets a by-reference variant that points at an array be used as the array.
  const TVarArrayData* data = VariantAccess::Array(A.Deref());
  if (data == nullptr) throw EVariantNotAnArrayError("Variant is not an array");
  return *data;
}

std::size_t FlatIndex(const TVarArrayData& data, std::initializer_list<std::int32_t> indices) {
  // The number of indices must equal the dimension count, and each index must lie within its
  // dimension.
  if (indices.size() != data.Bounds.size()) ThrowBadIndex();
  std::size_t flat = 0;
  const auto* bound = data.Bounds.data();
  for (std::int32_t index : indices) {
    // The subtraction is done in 64 bits, so index minus Low cannot overflow int32.
    const std::int64_t offset = static_cast<std::int64_t>(index) - bound->Low;
    if (offset < 0 || offset >= bound->Count) ThrowBadIndex();
    // Row-major: for bounds 1..2 and 0..3 (counts 2 and 4), indices (2,3) give 0*2+1=1, then
    // 1*4+3=7, the last of 8 elements.
    flat = flat * static_cast<std::size_t>(bound->Count) + static_cast<std::size_t>(offset);
    ++bound;
  }
  return flat;
}

}  // namespace
}  // namespace detail

using detail::TVarArrayData;

Variant Variant::FromString(std::string_view Text, TVarType StringType) {
  // Throws unless StringType is a string tag. The text is stored by the ordinary string
  // constructor, and then the tag is replaced.
  if (!detail::IsStringType(StringType)) detail::ThrowTypeCast(varUString, StringType);
  Variant v(Text);
  v.FVType = StringType;
  return v;
}

Variant Variant::FromError(std::int32_t Code) noexcept {
  Variant v;
  v.FVType = varError;
  // The code lives in the integer slot, and ErrorCode reads it back only while the tag is
  // varError.
  v.FData.I = Code;
  return v;
}

Variant Variant::FromInterface(TVarType InterfaceType, const void* Ref) {
  if (InterfaceType != varDispatch && InterfaceType != varUnknown && InterfaceType != varAny) {
    detail::ThrowTypeCast(varUnknown, InterfaceType);
  }
  Variant v;
  v.FVType = InterfaceType;
  v.FData.P = Ref;
  return v;
}

Variant Variant::ByRef(Variant& Target) noexcept {
  Variant v;
  v.FVType = varVariant | varByRef;
  // A reference to a reference names the final target, so one hop suffices.
  v.FData.Ref = (Target.FVType == (varVariant | varByRef)) ? Target.FData.Ref : &Target;
  return v;
}

Variant::Variant(const Variant& other)
    : FVType(other.FVType), FData(other.FData), FString(other.FString),
      FArray(other.FArray ? new TVarArrayData(*other.FArray) : nullptr) {}

Variant::Variant(Variant&& other) noexcept
    : FVType(other.FVType), FData(other.FData), FString(std::move(other.FString)),
      FArray(std::move(other.FArray)) {
  // The moved-from source reads as unassigned.
  other.FVType = varEmpty;
}

Variant& Variant::operator=(const Variant& other) {
  // Building the copy first leaves *this unchanged if copying the array throws.
  if (this != &other) *this = Variant(other);
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this == &other) return *this;
  FVType = other.FVType;
  FData = other.FData;
  FString = std::move(other.FString);
  FArray = std::move(other.FArray);
  other.FVType = varEmpty;
  return *this;
}

Variant::~Variant() = default;

const Variant& Variant::Deref() const noexcept {
  // One hop is enough because ByRef never stores a reference to a reference. A null Ref resolves
  // to the variant itself.
  return FVType == (varVariant | varByRef) && FData.Ref != nullptr ? *FData.Ref : *this;
}

std::int32_t Variant::ErrorCode() const noexcept {
  return FVType == varError ? static_cast<std::int32_t>(FData.I) : 0;
}

const void* Variant::InterfaceRef() const noexcept {
  return (FVType == varDispatch || FVType == varUnknown || FVType == varAny) ? FData.P : nullptr;
}

bool operator==(const Variant& a, const Variant& b) {
  // Tags must match exactly, so Integer 1 and Int64 1 are unequal. There is no Deref, and two
  // by-reference values are equal only when they point at the same target.
  if (a.FVType != b.FVType) return false;
  const TVarType t = a.FVType;
  if (t & varArray) {
    const TVarArrayData& x = *a.FArray;
    const TVarArrayData& y = *b.FArray;
    if (x.Bounds.size() != y.Bounds.size()) return false;
    for (std::size_t i = 0; i < x.Bounds.size(); ++i) {
      const auto& p = x.Bounds[i];
      const auto& q = y.Bounds[i];
      if (p.Low != q.Low || p.Count != q.Count) return false;
    }
    // Arrays are equal when every dimension has the same Low and Count and the element vectors
    // compare equal element by element.
    return x.Elements == y.Elements;
  }
  if (t == (varVariant | varByRef)) return a.FData.Ref == b.FData.Ref;
  if (detail::IsStringType(t)) return a.FString == b.FString;
  switch (t) {
    case varEmpty:
    case varNull: return true;
    // Floating comparison uses ==, so a NaN never equals itself.
    case varSingle: return a.FData.S == b.FData.S;
    case varDouble:
    case varDate: return a.FData.D == b.FData.D;
    case varBoolean: return a.FData.B == b.FData.B;
    case varDispatch:
    case varUnknown:
    case varAny: return a.FData.P == b.FData.P;
    // All remaining tags compare the integer slot.
    default: return a.FData.I == b.FData.I;
  }
}

Variant Null() noexcept {
  Variant v;
  VariantAccess::SetType(v, varNull);
  return v;
}

Variant Unassigned() noexcept { return Variant(); }

// Unlike the predicates below, VarType reports the by-reference tag itself, not the target's.
TVarType VarType(const Variant& V) noexcept { return V.VType(); }
bool VarIsEmpty(const Variant& V) noexcept { return V.Deref().VType() == varEmpty; }
bool VarIsNull(const Variant& V) noexcept { return V.Deref().VType() == varNull; }
bool VarIsArray(const Variant& V) noexcept { return (V.Deref().VType() & varArray) != 0; }
bool VarIsStr(const Variant& V) noexcept { return detail::IsStringType(V.Deref().VType()); }

// --- arrays -------------------------------------------------------------------

Variant VarArrayCreate(std::initializer_list<std::int32_t> Bounds, TVarType ElementType) {
  constexpr std::size_t kMaxDims = 64;
  // Each element is a whole Variant; this bounds an array near a gigabyte.
  constexpr std::int64_t kMaxElements = std::int64_t{1} << 24;
  // Bounds are low/high pairs: {0,9,1,3} describes two dimensions of 10 and 3 elements.
  if (Bounds.size() < 2 || Bounds.size() % 2 != 0 || Bounds.size() / 2 > kMaxDims ||
      !detail::IsArrayElementType(ElementType)) {
    throw EVariantArrayCreateError("Error creating variant or safe array");
  }
  auto data = std::make_unique<TVarArrayData>();
  data->ElementType = ElementType;
  std::int64_t total = 1;
  for (const auto* b = Bounds.begin(); b != Bounds.end(); b += 2) {
    // The count is computed in 64 bits. A high bound of low-1 gives an empty dimension, and
    // anything lower gives a negative count, which throws.
    const std::int64_t count = static_cast<std::int64_t>(b[1]) - b[0] + 1;
    // Dividing before multiplying keeps total from overflowing: 4096 by 4096 reaches 2^24 and is
    // accepted, while a further dimension of 2 is rejected.
    if (count < 0 || count > kMaxElements || (count > 0 && total > kMaxElements / count)) {
      throw EVariantArrayCreateError("Error creating variant or safe array");
    }
    total *= count;
    data->Bounds.push_back({b[0], static_cast<std::int32_t>(count)});
  }
  // Every element starts as a copy of the same initial value.
  data->Elements.assign(static_cast<std::size_t>(total), detail::InitialElement(ElementType));
  return VariantAccess::MakeArray(std::move(data));
}

Variant VarArrayOf(std::initializer_list<Variant> Values) {
  auto data = std::make_unique<TVarArrayData>();
  data->ElementType = varVariant;
  data->Bounds.push_back({0, static_cast<std::int32_t>(Values.size())});
  // The array is one-dimensional, 0..n-1. By-reference arguments are stored as their targets'
  // values, so the array never points at outside Variants.
  for (const Variant& v : Values) data->Elements.push_back(v.Deref());
  return VariantAccess::MakeArray(std::move(data));
}

int VarArrayDimCount(const Variant& A) noexcept {
  const TVarArrayData* data = VariantAccess::Array(A.Deref());
  return data == nullptr ? 0 : static_cast<int>(data->Bounds.size());
}

static const detail::TVarArrayBound& BoundOf(const Variant& A, int Dim) {
  const TVarArrayData& data = detail::ArrayOf(A);
  // Dimensions are numbered from 1.
  if (Dim < 1 || static_cast<std::size_t>(Dim) > data.Bounds.size()) detail::ThrowBadIndex();
  return data.Bounds[static_cast<std::size_t>(Dim - 1)];
}

std::int32_t VarArrayLowBound(const Variant& A, int Dim) { return BoundOf(A, Dim).Low; }

std::int32_t VarArrayHighBound(const Variant& A, int Dim) {
  const auto& b = BoundOf(A, Dim);
  // Computed in 64 bits: Low 5 with Count 0 gives a high bound of 4.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(b.Low) + b.Count - 1);
}

Variant VarArrayGet(const Variant& A, std::initializer_list<std::int32_t> Indices) {
  const TVarArrayData& data = detail::ArrayOf(A);
  return data.Elements[detail::FlatIndex(data, Indices)];
}

void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<std::int32_t> Indices) {
  // ArrayOf returns a const reference, but A is mutable here.
  auto& data = const_cast<TVarArrayData&>(detail::ArrayOf(A));
  const std::size_t index = detail::FlatIndex(data, Indices);
  if (data.ElementType == varVariant) {
    const Variant copy = Value.Deref();  // Value may be an element of this array
    data.Elements[index] = copy;
  } else {
    // Typed arrays convert Value to the element type. A conversion that throws leaves the element
    // unchanged.
    data.Elements[index] = VarAsType(Value, data.ElementType);
  }
}

}  // namespace quillmar
