/*
 * Builds the text of reflected objects' published properties. TPropertyLister walks an object's
 * properties in name order and appends one "Prefix.Name=value" line per property to a TDetailLines
 * buffer. It recurses into sub-objects with that line's name as the new prefix, and expands each
 * set into one line per element. FPath holds the chain of objects being expanded, pushed and
 * popped around each level, so an object already on it is named but not expanded again.
 * AppendPropertyValue formats a single property for the property send with partly different rules,
 * such as colours as RGB and sets on one line, and shares the cursor, float, variant and string
 * helpers.
 */
#include "logger/ObjectProperties.h"

#include "QuillmarSendText.h"

#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Controls.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>
#include <quillmar/rtl/Variant.h>

#include <algorithm>
#include <array>

namespace quillmar::detail {

namespace {

// Written for any property kind that neither the listing nor the single-value send has a case for.
constexpr std::string_view kNotImplemented = "<<Not Implemented Yet>>";

// All four string kinds take one path: read through GetStrProp, then written by
// AppendEncodedNonvisible.
bool IsString(TTypeKind Kind) noexcept {
  return Kind == TTypeKind::tkString || Kind == TTypeKind::tkLString ||
         Kind == TTypeKind::tkWString || Kind == TTypeKind::tkUString;
}

// Writes Code as UTF-8 in one or two bytes, which holds for the 0 to 255 range the char case
// passes in; for example 0xE9 becomes 0xC3 0xA9.
void AppendCodePoint(std::string& Out, std::uint32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// A cursor with a name is written by that name; a value that CursorName returns empty for is
// written as its decimal number.
void AppendCursor(std::string& Out, std::int32_t Value) {
  const std::string_view name = CursorName(TCursor(Value));
  if (name.empty()) {
    AppendDecimal(Out, Value);
  } else {
    Out += name;
  }
}

void AppendFontSummary(std::string& Out, const TFontSummary& Font) {
  // "%s, %d %s": the style text brings its own leading ", ".
  Out += Font.Name;
  Out += ", ";
  AppendDecimal(Out, Font.Size);
  Out += ' ';
  const std::size_t before = Out.size();
  if (Font.Bold) Out += ", Bold";
  if (Font.Italic) Out += ", Italic";
  if (Font.Underline) Out += ", Underline";
  if (Font.StrikeOut) Out += ", StrikeOut";
  // When no style flag is set, ", Normal" is appended so the style part is never empty.
  if (Out.size() == before) Out += ", Normal";
}

}  // namespace

void AppendEncodedNonvisible(std::string& Out, std::string_view Text) {
  for (const char c : Text) {
    const auto code = static_cast<unsigned char>(c);
    // Bytes from 32 up pass unchanged, including every byte of a multibyte UTF-8 sequence; tab, LF
    // and CR get names, and any other control byte is written by number, for example 7 as "[#7]".
    if (code >= 32) {
      Out += c;
    } else if (code == 9) {
      Out += "[TAB]";
    } else if (code == 10) {
      Out += "[LF]";
    } else if (code == 13) {
      Out += "[CR]";
    } else {
      Out += "[#";
      AppendDecimal(Out, code);
      Out += ']';
    }
  }
}

void TDetailLines::EndLine() {
  FText += "\r\n";
  // Each recorded end is the offset just past the CR LF, so line i spans from FEnds[i-1] to
  // FEnds[i].
  FEnds.push_back(FText.size());
}

std::string_view TDetailLines::Line(std::size_t Index) const noexcept {
  const std::size_t start = Index == 0 ? 0 : FEnds[Index - 1];
  // Drops the trailing CR LF: for "a\r\nbc\r\n" the ends are 3 and 7, and Line(1) takes 7-2-3 = 2
  // characters from offset 3, giving "bc". Index must be below Count().
  return std::string_view(FText).substr(start, FEnds[Index] - 2 - start);
}

void TPropertyLister::AddObjectProperties(const TReflected& Obj, std::string_view Prefix,
                                          TDetailLines& Lines) {
  const int count = Obj.PropertyCount();
  // Most classes publish a few dozen properties: sort them on the stack.
  std::array<const TPropInfo*, 64> local;
  std::vector<const TPropInfo*> heap;
  std::span<const TPropInfo*> props;
  // Up to 64 properties use the stack array and more use the vector; props views whichever one
  // holds them.
  if (count <= static_cast<int>(local.size())) {
    props = std::span(local.data(), static_cast<std::size_t>(count));
  } else {
    heap.resize(static_cast<std::size_t>(count));
    props = heap;
  }
  for (int i = 0; i < count; ++i) props[static_cast<std::size_t>(i)] = &Obj.Property(i);
  // stable_sort keeps the published order among names that ComparePropNames ranks equal.
  std::stable_sort(props.begin(), props.end(), [](const TPropInfo* a, const TPropInfo* b) {
    return ComparePropNames(a->Name, b->Name) < 0;
  });
  // Obj stays on FPath while its own properties, and any sub-objects they lead to, are listed;
  // AppendObjectValue checks this path to stop loops.
  FPath.push_back(Obj);
  for (const TPropInfo* listed : props) {
    // Each sorted entry is looked up again by name, and the found entry is the one filtered and
    // printed; unreadable, unknown and method properties produce no line.
    const TPropInfo* prop = Obj.FindProperty(listed->Name);
    if (prop == nullptr || !prop->Readable || prop->Kind == TTypeKind::tkUnknown ||
        prop->Kind == TTypeKind::tkMethod)
      continue;
    AddProperty(Obj, *prop, Prefix, Lines);
  }
  FPath.pop_back();
}

void TPropertyLister::AddProperty(const TReflected& Obj, const TPropInfo& Prop,
                                  std::string_view Prefix, TDetailLines& Lines) {
  // Sets write their own header line followed by one line per element.
  if (Prop.Kind == TTypeKind::tkSet) return AddSetLines(Obj, Prop, Prefix, Lines);
  std::string& out = Lines.Text();
  // lineStart and nameEnd mark the "Prefix.Name" part of this line so it can become the
  // sub-object's prefix.
  const std::size_t lineStart = out.size();
  if (!Prefix.empty()) {
    out += Prefix;
    out += '.';
  }
  out += Prop.Name;
  const std::size_t nameEnd = out.size();
  out += '=';
  const IReflector& r = *Obj.Reflector;
  TReflected sub;
  switch (Prop.Kind) {
    case TTypeKind::tkInteger: {
      const std::int32_t v = r.GetOrdProp(Obj.Object, Prop);
      // The listing writes colours through ColorToString, while AppendPropertyValue uses
      // ColorToRGBString.
      if (Prop.TypeName == "TColor") {
        out += ColorToString(TColor(v));
      } else if (Prop.TypeName == "TCursor") {
        AppendCursor(out, v);
      } else {
        AppendDecimal(out, v);
      }
      break;
    }
    case TTypeKind::tkChar: {
      // Only the low byte is kept; codes from 32 up appear as the character in UTF-8, and lower
      // codes as "#" plus the number, for example tab as "#9".
      const auto code = static_cast<std::uint32_t>(r.GetOrdProp(Obj.Object, Prop)) & 0xFF;
      if (code >= 32) {
        AppendCodePoint(out, code);
      } else {
        out += '#';
        AppendDecimal(out, code);
      }
      break;
    }
    case TTypeKind::tkEnumeration:
      out += GetEnumName(Prop.TypeInfo, r.GetOrdProp(Obj.Object, Prop));
      break;
    case TTypeKind::tkFloat: AppendFloat(Obj, Prop, out); break;
    case TTypeKind::tkClass: sub = AppendObjectValue(Obj, Prop, out); break;
    case TTypeKind::tkVariant: AppendVariant(Obj, Prop, out); break;
    case TTypeKind::tkInt64: AppendDecimal(out, r.GetInt64Prop(Obj.Object, Prop)); break;
    default:
      if (IsString(Prop.Kind)) {
        AppendEncodedNonvisible(out, r.GetStrProp(Obj.Object, Prop));
      } else {
        out += kNotImplemented;
      }
  }
  Lines.EndLine();
  // sub is set only by the class case, and only when the object is to be expanded.
  if (sub && sub.HasTypeInfo()) {
    // The prefix part of this line and its name: "Font", "Font.Sub".
    const std::string prefix = out.substr(lineStart, nameEnd - lineStart);
    AddObjectProperties(sub, prefix, Lines);
  }
}

void TPropertyLister::AddSetLines(const TReflected& Obj, const TPropInfo& Prop,
                                  std::string_view Prefix, TDetailLines& Lines) {
  const auto bits = static_cast<std::uint32_t>(Obj.Reflector->GetOrdProp(Obj.Object, Prop));
  std::string& out = Lines.Text();
  const auto appendName = [&] {
    if (!Prefix.empty()) {
      out += Prefix;
      out += '.';
    }
    out += Prop.Name;
  };
  appendName();
  out += "=[";
  out += Prop.TypeName;
  out += ']';
  Lines.EndLine();
  const PTypeInfo element = Prop.TypeInfo != nullptr ? Prop.TypeInfo->CompType : nullptr;
  // Without an element type, only the header line is written.
  if (element == nullptr) return;
  const int base = SetBaseOrdinal(Prop.TypeInfo);
  for (std::int64_t e = element->MinValue; e <= element->MaxValue; ++e) {
    appendName();
    out += '.';
    out += GetEnumName(element, e);
    // Set bits count from the set's base ordinal. With base 0 and bits 0b101 over elements 0 to 2,
    // the lines read True, False, True; an element outside bits 0 to 31 reads False.
    const std::int64_t bit = e - base;
    out += bit >= 0 && bit < 32 && ((bits >> bit) & 1u) ? "=True" : "=False";
    Lines.EndLine();
  }
}

TReflected TPropertyLister::AppendObjectValue(const TReflected& Obj, const TPropInfo& Prop,
                                              std::string& Out) {
  TReflected sub = Obj.Reflector->GetObjectProp(Obj.Object, Prop);
  // A null object reads "nil" and is not expanded.
  if (!sub) {
    Out += "nil";
    return {};
  }
  const IReflector& r = *sub.Reflector;
  // A component is shown by its name only, and its properties are not listed under this line.
  if (r.IsComponent(sub.Object)) {
    Out += r.ComponentName(sub.Object);
    return {};
  }
  TFontSummary font;
  if (r.FontSummary(sub.Object, font)) {
    AppendFontSummary(Out, font);
  } else {
    Out += '(';
    Out += Prop.TypeName;
    Out += ')';
  }
  // An object already being expanded further up is named, not expanded again.
  for (const TReflected& up : FPath)
    if (up.SameObject(sub)) return {};
  // Only a non-component object that is not already on FPath gets here and is returned for the
  // caller to expand.
  return sub;
}

void TPropertyLister::AppendFloat(const TReflected& Obj, const TPropInfo& Prop,
                                  std::string& Out) const {
  const long double v = Obj.Reflector->GetFloatProp(Obj.Object, Prop);
  const TFormatSettings& settings = FormatSettings();
  // TDateTime uses the logger's format, TDate and TTime use fixed patterns, and other floats use
  // "%g"; each narrows the long double to double.
  if (Prop.TypeName == "TDateTime") {
    FormatDateTimeAppend(Out, FDateTimeFormat, TDateTime(static_cast<double>(v)), settings);
  } else if (Prop.TypeName == "TDate") {
    FormatDateTimeAppend(Out, "ddddd", TDateTime(static_cast<double>(v)), settings);
  } else if (Prop.TypeName == "TTime") {
    FormatDateTimeAppend(Out, "tt", TDateTime(static_cast<double>(v)), settings);
  } else {
    Out += Format("%g", {static_cast<double>(v)}, settings);
  }
}

void TPropertyLister::AppendVariant(const TReflected& Obj, const TPropInfo& Prop,
                                    std::string& Out) const {
  const Variant v = Obj.Reflector->GetVariantProp(Obj.Object, Prop);
  // A Null variant reads "Null" rather than whatever VarToStr would produce.
  if (VarIsNull(v)) {
    Out += "Null";
  } else {
    Out += VarToStr(v, FormatSettings());
  }
}

void TPropertyLister::AppendPropertyValue(const TReflected& Obj, const TPropInfo& Prop,
                                          std::string& Out) const {
  const IReflector& r = *Obj.Reflector;
  // Writes one value with no line end; char and Int64 kinds have no case here and take the default
  // branch.
  switch (Prop.Kind) {
    case TTypeKind::tkInteger: {
      const std::int32_t v = r.GetOrdProp(Obj.Object, Prop);
      if (Prop.TypeName == "TColor") {
        Out += ColorToRGBString(TColor(v));
      } else if (Prop.TypeName == "TCursor") {
        AppendCursor(Out, v);
      } else {
        AppendDecimal(Out, v);
      }
      return;
    }
    case TTypeKind::tkEnumeration:
      Out += GetEnumName(Prop.TypeInfo, r.GetOrdProp(Obj.Object, Prop));
      return;
    case TTypeKind::tkFloat: return AppendFloat(Obj, Prop, Out);
    case TTypeKind::tkSet: {
      const auto bits = static_cast<std::uint32_t>(r.GetOrdProp(Obj.Object, Prop));
      const PTypeInfo element = Prop.TypeInfo != nullptr ? Prop.TypeInfo->CompType : nullptr;
      Out += '[';
      bool first = true;
      // Elements whose bits are set are joined by ", " inside brackets, for example "[a, c]"; with
      // no element type the result is "[]".
      for (std::int64_t e = element ? element->MinValue : 0; element && e <= element->MaxValue; ++e) {
        const std::int64_t bit = e - SetBaseOrdinal(Prop.TypeInfo);
        if (bit < 0 || bit > 31 || ((bits >> bit) & 1u) == 0) continue;
        if (!first) Out += ", ";
        first = false;
        Out += GetEnumName(element, e);
      }
      Out += ']';
      return;
    }
    case TTypeKind::tkVariant: return AppendVariant(Obj, Prop, Out);
    default:
      if (IsString(Prop.Kind)) {
        AppendEncodedNonvisible(Out, r.GetStrProp(Obj.Object, Prop));
      } else {
        Out += kNotImplemented;
      }
  }
}

}  // namespace quillmar::detail
