/*
 * Writes values in the notation that the form reader reads back, and builds the TFormValue values
 * that readers and definitions pass around. Strings become quoted runs with control characters as
 * #codes, floats always keep a '.' or an exponent so that they are read as floats, and sets list
 * their members by name. AppendFormValue covers only the single-line kinds; lists and binary data
 * are laid out over several lines by the writer.
 */
#include "FormTextValues.h"

#include <charconv>

namespace quillmar::detail {

// Characters below 32 go outside the quotes as #codes and a quote is doubled; "a", tab, "b" gives
// 'a'#9'b'. Bytes of 128 and up are copied as they are, so UTF-8 text stays UTF-8. An empty string
// is written as ''.
void AppendFormString(std::string& Out, std::string_view Text) {
  if (Text.empty()) {
    Out += "''";
    return;
  }
  bool quoted = false;
  for (const char ch : Text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code < 32) {
      if (quoted) Out += '\'';
      quoted = false;
      Out += '#';
      Out += std::to_string(code);
      continue;
    }
    if (!quoted) Out += '\'';
    quoted = true;
    Out += ch;
    if (ch == '\'') Out += '\'';
  }
  if (quoted) Out += '\'';
}

void AppendFormFloat(std::string& Out, long double Value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(Value));
  // to_chars gives the shortest text that reads back as the same double, such as "2.5", or "3" for
  // 3.0.
  const std::string_view text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
  Out += text;
  // ".0" is added when there is no '.' or exponent, so 3 becomes "3.0"; the 'n' in the search
  // leaves "inf" and "nan" alone.
  if (text.find_first_of(".eEn") == std::string_view::npos) Out += ".0";
}

void AppendFormSet(std::string& Out, PTypeInfo SetInfo, std::int32_t Bits) {
  Out += '[';
  const PTypeInfo element = SetInfo != nullptr ? SetInfo->CompType : nullptr;
  if (element != nullptr) {
    const int base = SetBaseOrdinal(SetInfo);
    bool first = true;
    for (std::int64_t e = element->MinValue; e <= element->MaxValue; ++e) {
      const std::int64_t bit = e - base;
      // Bit (ordinal - base) of Bits marks a member; with base 0 and Bits 5, the elements of
      // ordinals 0 and 2 are written, and ordinals outside bits 0 to 31 are skipped.
      if (bit < 0 || bit > 31 || ((static_cast<std::uint32_t>(Bits) >> bit) & 1u) == 0) continue;
      if (!first) Out += ", ";
      first = false;
      Out += GetEnumName(element, e);
    }
  }
  Out += ']';
}

void AppendFormValue(std::string& Out, const TFormValue& Value) {
  using TKind = TFormValue::TKind;
  switch (Value.Kind) {
    case TKind::Integer: Out += std::to_string(Value.Integer); break;
    case TKind::Float: AppendFormFloat(Out, Value.Float); break;
    case TKind::String: AppendFormString(Out, Value.Text); break;
    case TKind::Ident: Out += Value.Text; break;
    case TKind::Set:
      Out += '[';
      for (std::size_t i = 0; i < Value.Items.size(); ++i) {
        if (i > 0) Out += ", ";
        Out += Value.Items[i];
      }
      Out += ']';
      break;
    case TKind::List:
    // List and Binary add nothing here; the writer writes them over several lines.
    case TKind::Binary: break;
  }
}

}  // namespace quillmar::detail

namespace quillmar {

// Kind is left at its default, as the reader's integer case also does.
TFormValue TFormValue::OfInteger(std::int64_t V) {
  TFormValue v;
  v.Integer = V;
  return v;
}
TFormValue TFormValue::OfString(std::string_view V) {
  TFormValue v;
  v.Kind = TKind::String;
  v.Text = V;
  return v;
}
TFormValue TFormValue::OfIdent(std::string_view V) {
  TFormValue v;
  v.Kind = TKind::Ident;
  v.Text = V;
  return v;
}
TFormValue TFormValue::OfList(std::vector<std::string> V) {
  TFormValue v;
  v.Kind = TKind::List;
  v.Items = std::move(V);
  return v;
}

}  // namespace quillmar
