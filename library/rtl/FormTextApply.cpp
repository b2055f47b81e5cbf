// One value read from form text into one published property.
#include "FormTextLexer.h"
#include "FormTextValues.h"

#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Controls.h>
#include <quillmar/rtl/Published.h>

#include <limits>
#include <string>

namespace quillmar::detail {

namespace {

using TValueKind = TFormValue::TKind;

[[noreturn]] void Invalid(int Line) { TFormLexer::Fail(Line, "Invalid property value"); }

// Checks an integer value against the range in the property's type info, or against the 32-bit
// signed range when there is none; with MinValue 0 and MaxValue 255, a value of 300 is refused.
std::int64_t Ordinal(const TPublishedProp& P, const TFormValue& V, int Line) {
  if (V.Kind != TValueKind::Integer) Invalid(Line);
  const std::int64_t low = P.TypeInfo != nullptr ? P.TypeInfo->MinValue : INT32_MIN;
  const std::int64_t high = P.TypeInfo != nullptr ? P.TypeInfo->MaxValue : INT32_MAX;
  if (V.Integer < low || V.Integer > high) Invalid(Line);
  return V.Integer;
}

// The one code point a character property's string holds.
std::int64_t CharCode(const TFormValue& V, int Line) {
  // Only the 1-, 2- and 3-byte UTF-8 forms of a single character are taken; "é" is C3 A9 and
  // decodes to ((0x03 << 6) | 0x29) = 233, while a 4-byte character or a string of two characters
  // is refused.
  if (V.Kind != TValueKind::String || V.Text.empty()) Invalid(Line);
  const auto* s = reinterpret_cast<const unsigned char*>(V.Text.data());
  const std::size_t n = V.Text.size();
  if (n == 1 && s[0] < 0x80) return s[0];
  if (n == 2 && (s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80)
    return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
  if (n == 3 && (s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80)
    return ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
  Invalid(Line);
}

// Each name is looked up in the element type and sets bit (ordinal - base); with base 0, names of
// ordinals 0 and 2 give 5. An ordinal outside the element range, or more than 31 above base, is
// refused.
std::int32_t SetBits(const TPublishedProp& P, const TFormValue& V, int Line) {
  if (V.Kind != TValueKind::Set || P.TypeInfo == nullptr) Invalid(Line);
  const PTypeInfo element = P.TypeInfo->CompType;
  const int base = SetBaseOrdinal(P.TypeInfo);
  std::uint32_t bits = 0;
  for (const std::string& name : V.Items) {
    const std::int64_t e = GetEnumValue(element, name);
    if (e < element->MinValue || e > element->MaxValue || e - base > 31) Invalid(Line);
    bits |= 1u << (e - base);
  }
  return static_cast<std::int32_t>(bits);
}

// A string token gives a string variant, and of the identifiers only Null, True and False are
// taken; any other kind, such as a set or list, is refused.
Variant VariantOf(const TFormValue& V, int Line) {
  switch (V.Kind) {
    case TValueKind::Integer: return Variant(V.Integer);
    case TValueKind::Float: return Variant(static_cast<double>(V.Float));
    case TValueKind::String: return Variant(V.Text);
    case TValueKind::Ident:
      if (V.Text == "Null") return Null();
      if (V.Text == "True" || V.Text == "False") return Variant(V.Text == "True");
      break;
    default: break;
  }
  Invalid(Line);
}

}  // namespace

void ApplyFormValue(TObject& Obj, const TPublishedProp& P, const TFormValue& V, int Line,
                    std::string& FixupName) {
  // Writability is checked before the kind, so a read-only property fails with its own message
  // whatever value the text holds.
  if (!P.Writable) TFormLexer::Fail(Line, "Property " + std::string(P.Name) + " is read-only");
  switch (P.Kind) {
    case TTypeKind::tkInteger: {
      // An identifier on an integer property is taken only as a colour name for TColor or a cursor
      // name for TCursor; every other integer property needs a number within Ordinal's range.
      if (V.Kind == TValueKind::Ident) {
        TColor color{};
        TCursor cursor{};
        if (P.TypeName == "TColor" && IdentToColor(V.Text, color)) return P.SetOrd(Obj, color);
        if (P.TypeName == "TCursor" && CursorFromName(V.Text, cursor)) return P.SetOrd(Obj, cursor);
        Invalid(Line);
      }
      return P.SetOrd(Obj, static_cast<std::int32_t>(Ordinal(P, V, Line)));
    }
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: {
      const std::int64_t code = CharCode(V, Line);
      // The decoded code must also fit the character type; a code of 233 fails for a type whose
      // MaxValue is 127.
      if (P.TypeInfo != nullptr && code > P.TypeInfo->MaxValue) Invalid(Line);
      return P.SetOrd(Obj, static_cast<std::int32_t>(code));
    }
    case TTypeKind::tkEnumeration: {
      if (V.Kind != TValueKind::Ident || P.TypeInfo == nullptr) Invalid(Line);
      const std::int64_t value = GetEnumValue(P.TypeInfo, V.Text);
      if (value < P.TypeInfo->MinValue || value > P.TypeInfo->MaxValue) Invalid(Line);
      return P.SetOrd(Obj, static_cast<std::int32_t>(value));
    }
    case TTypeKind::tkSet: return P.SetOrd(Obj, SetBits(P, V, Line));
    case TTypeKind::tkFloat:
      if (V.Kind == TValueKind::Float) return P.SetFloat(Obj, V.Float);
      // An integer token is accepted for a float property and widened, so "Width = 3" and "Width =
      // 3.0" give the same value.
      if (V.Kind == TValueKind::Integer) return P.SetFloat(Obj, static_cast<long double>(V.Integer));
      Invalid(Line);
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
      // Only a String value is taken; the reader has already joined any '+' parts.
      if (V.Kind != TValueKind::String) Invalid(Line);
      return P.SetStr(Obj, V.Text);
    case TTypeKind::tkInt64:
      if (V.Kind != TValueKind::Integer) Invalid(Line);
      return P.SetInt64(Obj, V.Integer);
    case TTypeKind::tkVariant: return P.SetVariant(Obj, VariantOf(V, Line));
    case TTypeKind::tkClass:
      // The property must have a SetObject to be set later; the name read is passed back through
      // FixupName, and the reader resolves it against the whole tree once reading ends.
      if (V.Kind != TValueKind::Ident || P.SetObject == nullptr) Invalid(Line);
      FixupName = V.Text;
      return;
    case TTypeKind::tkMethod:
      // A handler named in the text has no address to bind to here.
      if (V.Kind != TValueKind::Ident) Invalid(Line);
      return;
    default: Invalid(Line);
  }
}

}  // namespace quillmar::detail
