// Shared by the Variant sources: array storage and access to a Variant's
// representation.
#pragma once

#include <quillmar/rtl/Variant.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmar {
namespace detail {

struct TVarArrayBound {
  std::int32_t Low;
  std::int32_t Count;
};

struct TVarArrayData {
  TVarType ElementType = varVariant;
  std::vector<TVarArrayBound> Bounds;
  std::vector<Variant> Elements;  // row-major: the last index varies fastest
};

[[noreturn]] void ThrowTypeCast(TVarType From, TVarType To);
[[noreturn]] void ThrowOverflow(TVarType From, TVarType To);

// Whether T is one of the types a Variant holds by value (no array flag).
bool IsHeldSimpleType(TVarType T) noexcept;
bool IsStringType(TVarType T) noexcept;

}  // namespace detail

struct VariantAccess {
  static void SetType(Variant& v, TVarType t) noexcept { v.FVType = t; }
  static std::int64_t& I(Variant& v) noexcept { return v.FData.I; }
  static std::int64_t I(const Variant& v) noexcept { return v.FData.I; }
  static std::uint64_t U(const Variant& v) noexcept {
    return static_cast<std::uint64_t>(v.FData.I);
  }
  static double D(const Variant& v) noexcept { return v.FData.D; }
  static float S(const Variant& v) noexcept { return v.FData.S; }
  static bool B(const Variant& v) noexcept { return v.FData.B; }
  static const void* P(const Variant& v) noexcept { return v.FData.P; }
  static const Variant* Ref(const Variant& v) noexcept { return v.FData.Ref; }
  static const std::string& Str(const Variant& v) noexcept { return v.FString; }
  static detail::TVarArrayData* Array(const Variant& v) noexcept { return v.FArray.get(); }
  static Variant MakeArray(std::unique_ptr<detail::TVarArrayData> data) {
    Variant v;
    v.FVType = static_cast<TVarType>(varArray | data->ElementType);
    v.FArray.reset(data.release());
    return v;
  }
};

}  // namespace quillmar
