// The sends that need the type of their value: dynamic arrays, enumeration
// values and sets.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>

#include <charconv>
#include <iterator>
#include <string>

namespace quillmar {
namespace {

void AppendInt(std::string& Out, std::int64_t Value) {
  char buf[24];
  // 24 characters hold any 64-bit value with its sign, and to_chars writes no terminator, so the
  // returned end pointer bounds the append.
  Out.append(buf, std::to_chars(buf, buf + sizeof buf, Value).ptr);
}

template <class T, class ToText>
void AppendLines(std::string& Out, const void* Data, std::size_t Count, ToText&& Text) {
  // Data must point to Count contiguous elements of T; each element becomes one line ending in CR
  // LF, so an empty array gives empty details.
  const T* elements = static_cast<const T*>(Data);
  for (std::size_t i = 0; i < Count; ++i) {
    Text(Out, elements[i]);
    Out.append("\r\n");
  }
}

template <class T>
void AppendIntegerLines(std::string& Out, const void* Data, std::size_t Count) {
  // Every element type used here, uint32 included, widens to int64 without loss.
  AppendLines<T>(Out, Data, Count,
                 [](std::string& out, T v) { AppendInt(out, static_cast<std::int64_t>(v)); });
}

template <class T>
void AppendNumberLines(std::string& Out, const void* Data, std::size_t Count,
                       std::int32_t Precision) {
  // The settings are fetched once per array, not once per element.
  const TFormatSettings& settings = FormatSettings();
  AppendLines<T>(Out, Data, Count, [&](std::string& out, T v) {
    // A float widens exactly to long double, so Precision alone decides how many digits are shown.
    out.append(FormatNumberN(static_cast<long double>(v), Precision, settings));
  });
}

template <class T>
void AppendBooleanLines(std::string& Out, const void* Data, std::size_t Count) {
  // Any nonzero value counts as True, which matters for BooleanBytes arrays holding bytes other
  // than 0 and 1.
  AppendLines<T>(Out, Data, Count,
                 [](std::string& out, T v) { out.append(v != 0 ? "True" : "False"); });
}

void AppendStringLines(std::string& Out, const void* Data, std::size_t Count) {
  AppendLines<std::string>(Out, Data, Count,
                           [](std::string& out, const std::string& v) { out.append(v); });
}

// The text of one set member of the element type Elem.
void AppendMember(std::string& Out, PTypeInfo Elem, std::int64_t Ordinal) {
  switch (Elem->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
      AppendInt(Out, Ordinal);
      break;
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
      // Printable ASCII is quoted, so 65 shows as 'A'; control codes and anything above 127 show
      // as # and the ordinal, so 10 shows as #10.
      if (Ordinal >= 32 && Ordinal <= 127) {
        Out.push_back('\'');
        Out.push_back(static_cast<char>(Ordinal));
        Out.push_back('\'');
      } else {
        Out.push_back('#');
        AppendInt(Out, Ordinal);
      }
      break;
    case TTypeKind::tkEnumeration:
      Out.append(GetEnumName(Elem, Ordinal));
      break;
    default:
      // Element kinds with no text form still yield a visible placeholder, so the member still
      // appears in the list.
      Out.append("#invalid value#");
  }
}

// Set storage holds at most the elements 0..255; a descriptor that claims
// more (or no element type) would make us read past the caller's storage.
bool IsReadableSet(PTypeInfo Info, const void* Value) noexcept {
  // Value must also be non-null; the range check limits the read to the 32 bytes that hold
  // elements 0..255.
  return Info != nullptr && Info->Kind == TTypeKind::tkSet && Info->CompType != nullptr &&
         Info->CompType->MinValue >= 0 && Info->CompType->MaxValue <= 255 && Value != nullptr;
}

void AppendMemberList(std::string& Out, PTypeInfo Elem, const std::uint8_t* Storage) {
  const std::int64_t low = Elem->MinValue;
  // Bit 0 of Storage is element base, which is the range's minimum rounded down to a multiple of 8
  // (low is never negative here): with MinValue 10, base is 8 and element 10 is bit 2 of byte 0.
  const std::int64_t base = low / 8 * 8;
  bool first = true;
  for (std::int64_t e = low; e <= Elem->MaxValue; ++e) {
    const auto k = static_cast<std::size_t>(e - base);
    // Unset bits are skipped; the first set member opens the bracket and each later one is
    // preceded by a comma.
    if (((Storage[k / 8] >> (k % 8)) & 1u) == 0) continue;
    Out.append(first ? "[" : ", ");
    first = false;
    AppendMember(Out, Elem, e);
  }
  // A set with no member gives "[ ]"; otherwise the open list is closed.
  Out.append(first ? "[ ]" : "]");
}

}  // namespace

void TQuillmarLogger::SendArrayLines(std::int32_t MsgType, std::string_view Msg, TDynArrayKind Kind,
                                     const void* Data, std::size_t Count, std::int32_t Precision) {
  // By TDynArrayKind.
  static constexpr std::string_view kTypeNames[] = {
      "TIntegerDynArray", "TCardinalDynArray", "TWordDynArray",   "TSmallIntDynArray",
      "TByteDynArray",    "TShortIntDynArray", "TInt64DynArray",  "TSingleDynArray",
      "TDoubleDynArray",  "TBooleanDynArray",  "TBooleanDynArray", "TStringDynArray"};
  using K = TDynArrayKind;
  // The table must hold one name per kind up to String, in enumeration order, because the name is
  // looked up by the kind's value.
  static_assert(std::size(kTypeNames) == static_cast<std::size_t>(K::String) + 1);
  std::string lines;
  // Eight bytes per line is only a guess that avoids early regrowth.
  lines.reserve(Count * 8);
  // clang-format off
  switch (Kind) {
    case K::Integer: AppendIntegerLines<std::int32_t>(lines, Data, Count); break;
    case K::Cardinal: AppendIntegerLines<std::uint32_t>(lines, Data, Count); break;
    case K::Word: AppendIntegerLines<std::uint16_t>(lines, Data, Count); break;
    case K::SmallInt: AppendIntegerLines<std::int16_t>(lines, Data, Count); break;
    case K::Byte: AppendIntegerLines<std::uint8_t>(lines, Data, Count); break;
    case K::ShortInt: AppendIntegerLines<std::int8_t>(lines, Data, Count); break;
    case K::Int64: AppendIntegerLines<std::int64_t>(lines, Data, Count); break;
    case K::Single: AppendNumberLines<float>(lines, Data, Count, Precision); break;
    case K::Double: AppendNumberLines<double>(lines, Data, Count, Precision); break;
    case K::Boolean: AppendBooleanLines<bool>(lines, Data, Count); break;
    // Boolean and BooleanBytes share a type name and differ only in the element width read: bool
    // versus a raw byte.
    case K::BooleanBytes: AppendBooleanLines<std::uint8_t>(lines, Data, Count); break;
    case K::String: AppendStringLines(lines, Data, Count); break;
  }
  // clang-format on
  InternalSend(MsgType, qmmStrings, Msg, lines, kTypeNames[static_cast<int>(Kind)]);
}

void TQuillmarLogger::SendEnumValue(std::int32_t MsgType, std::string_view Msg,
                                    PTypeInfo EnumTypeInfo, std::int32_t Value) {
  std::string text(Msg);
  // Sent as plain text "Msg = Name", with no type name.
  text.append(" = ").append(GetEnumName(EnumTypeInfo, Value));
  SendTextMsg(MsgType, text, {});
}

void TQuillmarLogger::SendSetValue(std::int32_t MsgType, std::string_view Msg, PTypeInfo Info,
                                   const void* Value) {
  // Checked before any byte of Value is read, because AppendMemberList trusts the element range
  // and reads Value directly.
  if (!IsReadableSet(Info, Value)) {
    SendTextMsg(qmmError, "SendSet Error: Value is not a set", {});
    return;
  }
  std::string text(Msg);
  text.append(": ");
  // Members come from CompType, the element type, while the set's own Name travels as the type
  // name.
  AppendMemberList(text, Info->CompType, static_cast<const std::uint8_t*>(Value));
  SendTextMsg(MsgType, text, Info->Name);
}

}  // namespace quillmar
