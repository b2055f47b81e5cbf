/*
 * Answers questions about runtime type descriptors: whether an enumeration behaves as Boolean, how
 * enumeration ordinals map to and from identifier names, and how to read or write single members
 * of sets stored as raw bytes. The set helpers share one layout: the ordinal minus SetBaseOrdinal
 * gives a bit index k, stored at byte k/8 and bit k%8 within OrdSize bytes. LocateBit validates
 * each access before SetContains, SetInclude or SetExclude touches storage.
 */
#include <quillmar/rtl/Convert.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/TypeInfo.h>
#include <quillmar/rtl/StrUtils.h>

namespace quillmar {
namespace detail {

void InvalidTypeDeclaration() {
  // Only reachable at run time through a descriptor built from bad data.
  throw EInvalidOperation("Invalid type declaration");
}

}  // namespace detail

namespace {

bool IsIntegerKind(PTypeInfo info) noexcept {
  return info->Kind == TTypeKind::tkInteger || info->Kind == TTypeKind::tkInt64;
}

// Where an ordinal's bit lives in set storage, or false when it is not stored.
bool LocateBit(PTypeInfo setInfo, std::int64_t ordinal, std::size_t& byte, unsigned& bit) noexcept {
  // Returns false for a non-set descriptor, a missing element type, an ordinal outside the element
  // range or a byte past the storage; callers then read false or write nothing.
  if (setInfo == nullptr || setInfo->Kind != TTypeKind::tkSet || setInfo->CompType == nullptr) {
    return false;
  }
  const PTypeInfo elem = setInfo->CompType;
  if (ordinal < elem->MinValue || ordinal > elem->MaxValue) return false;
  // With element range 10..20 the base is 8: ordinal 13 gives k=5 (byte 0, bit 5) and ordinal 20
  // gives k=12 (byte 1, bit 4).
  const auto k = static_cast<std::size_t>(ordinal - SetBaseOrdinal(setInfo));
  byte = k / 8;
  bit = static_cast<unsigned>(k % 8);
  return byte < SetStorageSize(setInfo);
}

}  // namespace

bool IsBooleanType(PTypeInfo Info) noexcept {
  if (Info == nullptr || Info->Kind != TTypeKind::tkEnumeration) return false;
  const PTypeInfo base = Info->EnumBase();
  return base == TypeInfo<bool>() || base->MinValue < 0;
}

std::string GetEnumName(PTypeInfo Info, std::int64_t Value) {
  if (Info != nullptr && Info->Kind == TTypeKind::tkEnumeration) {
    // For Boolean-like enumerations any nonzero value prints as "True", without looking up
    // identifiers.
    if (IsBooleanType(Info)) return Value != 0 ? "True" : "False";
    const auto& ids = Info->EnumBase()->Identifiers;
    // Ordinals outside the identifier list, and non-enumeration types, fall back to decimal
    // digits.
    if (Value >= 0 && static_cast<std::uint64_t>(Value) < ids.size()) {
      return std::string(ids[static_cast<std::size_t>(Value)]);
    }
  }
  return std::to_string(Value);
}

std::int64_t GetEnumValue(PTypeInfo Info, std::string_view Name) {
  if (Info == nullptr) return -1;
  // Integer types accept decimal text. Because -1 also signals failure, the text "-1" cannot be
  // told apart from a failed parse.
  if (IsIntegerKind(Info)) {
    std::int64_t v = 0;
    return TryStrToInt64(Name, v) ? v : -1;
  }
  if (Info->Kind != TTypeKind::tkEnumeration) return -1;
  if (IsBooleanType(Info)) {
    if (SameText(Name, "True")) return 1;
    return SameText(Name, "False") ? 0 : -1;
  }
  const auto& ids = Info->EnumBase()->Identifiers;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto v = static_cast<std::int64_t>(i);
    // Names are matched case-insensitively and only within Info's own MinValue..MaxValue, so a
    // subrange rejects base identifiers outside it.
    if (v >= Info->MinValue && v <= Info->MaxValue && SameText(ids[i], Name)) return v;
  }
  return -1;
}

int SetBaseOrdinal(PTypeInfo SetInfo) noexcept {
  if (SetInfo == nullptr || SetInfo->CompType == nullptr) return 0;
  // Rounds the lowest ordinal down to a multiple of 8 so that bits are byte-aligned: MinValue 10
  // gives 8.
  return static_cast<int>(SetInfo->CompType->MinValue / 8 * 8);
}

std::size_t SetStorageSize(PTypeInfo SetInfo) noexcept {
  if (SetInfo == nullptr || SetInfo->Kind != TTypeKind::tkSet) return 0;
  return static_cast<std::size_t>(SetInfo->OrdSize);
}

bool SetContains(PTypeInfo SetInfo, const void* Storage, std::int64_t Ordinal) noexcept {
  std::size_t byte = 0;
  unsigned bit = 0;
  if (Storage == nullptr || !LocateBit(SetInfo, Ordinal, byte, bit)) return false;
  return ((static_cast<const std::uint8_t*>(Storage)[byte] >> bit) & 1u) != 0;
}

void SetInclude(PTypeInfo SetInfo, void* Storage, std::int64_t Ordinal) noexcept {
  std::size_t byte = 0;
  unsigned bit = 0;
  if (Storage == nullptr || !LocateBit(SetInfo, Ordinal, byte, bit)) return;
  // Only the addressed bit changes; the other members sharing that byte are kept.
  static_cast<std::uint8_t*>(Storage)[byte] |= static_cast<std::uint8_t>(1u << bit);
}

void SetExclude(PTypeInfo SetInfo, void* Storage, std::int64_t Ordinal) noexcept {
  std::size_t byte = 0;
  unsigned bit = 0;
  if (Storage == nullptr || !LocateBit(SetInfo, Ordinal, byte, bit)) return;
  static_cast<std::uint8_t*>(Storage)[byte] &= static_cast<std::uint8_t>(~(1u << bit));
}

}  // namespace quillmar
