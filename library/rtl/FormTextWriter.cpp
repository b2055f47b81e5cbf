// Writing a component tree as form text.
#include "FormTextValues.h"

#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Controls.h>
#include <quillmar/rtl/FormText.h>
#include <quillmar/rtl/Persistent.h>
#include <quillmar/rtl/Published.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillmar {

namespace {

using namespace detail;

// Collects what a class defines, to write it after the published properties.
class TDefinitionCollector final : public TFiler {
 public:
  struct TDefinition {
    std::string Name;
    TWriter Write;
    TBinaryWriter WriteBinary;
  };
  std::vector<TDefinition> Definitions;

  void DefineProperty(std::string_view Name, TReader, TWriter Write, bool HasData) override {
    // Only definitions that have data and a writer are kept, in the order the class defines them.
    if (HasData && Write) Definitions.push_back({std::string(Name), std::move(Write), {}});
  }
  void DefineBinaryProperty(std::string_view Name, TBinaryReader, TBinaryWriter Write,
                            bool HasData) override {
    if (HasData && Write) Definitions.push_back({std::string(Name), {}, std::move(Write)});
  }
};

// Appends lines of form text to FLines: each object block is its header, its properties, its child
// components and its end, indented two spaces per level. FPath holds the objects whose properties
// are being written, so a chain of sub-objects that leads back to one of them stops.
class TFormWriter {
 public:
  explicit TFormWriter(std::vector<std::string>& Lines) : FLines(Lines) {}

  // Properties come before child components, the order in which the reader requires them.
  void WriteComponent(const TReflected& C, int Indent) {
    const IReflector& r = *C.Reflector;
    std::string line(static_cast<std::size_t>(Indent), ' ');
    line += "object ";
    const std::string name = r.ComponentName(C.Object);
    if (!name.empty()) line += name + ": ";
    line += C.ClassName();
    FLines.push_back(std::move(line));
    WriteProperties(C, {}, Indent + 2);
    for (int i = 0; i < r.ComponentCount(C.Object); ++i)
      WriteComponent(r.Component(C.Object, i), Indent + 2);
    FLines.push_back(std::string(static_cast<std::size_t>(Indent), ' ') + "end");
  }

 private:
  std::string Start(int Indent, const std::string& Prefix, std::string_view Name) {
    std::string line(static_cast<std::size_t>(Indent), ' ');
    line += Prefix;
    line += Name;
    line += " = ";
    return line;
  }

  void WriteProperties(const TReflected& Obj, const std::string& Prefix, int Indent) {
    // A chain of sub-objects leading back to one being written ends there.
    if (std::any_of(FPath.begin(), FPath.end(), [&](const TReflected& p) { return p.SameObject(Obj); }))
      return;
    FPath.push_back(Obj);
    if (Obj.HasTypeInfo()) {
      for (int i = 0; i < Obj.PropertyCount(); ++i) WriteProperty(Obj, Obj.Property(i), Prefix, Indent);
    }
    WriteDefinitions(Obj, Prefix, Indent);
    FPath.pop_back();
  }

  void WriteProperty(const TReflected& Obj, const TPropInfo& P, const std::string& Prefix,
                     int Indent) {
    // Object properties are visited even when not writable, since a sub-object's own properties
    // are written through a dotted path; every other kind needs a writer to be read back.
    if (!P.Readable || !P.Stored) return;
    if (P.Kind == TTypeKind::tkClass) return WriteObject(Obj, P, Prefix, Indent);
    if (!P.Writable) return;
    std::string line = Start(Indent, Prefix, P.Name);
    // A value AppendScalar cannot write drops the whole line, name included.
    if (!AppendScalar(line, Obj, P)) return;
    FLines.push_back(std::move(line));
  }

  bool AppendScalar(std::string& Out, const TReflected& Obj, const TPropInfo& P) {
    const IReflector& r = *Obj.Reflector;
    switch (P.Kind) {
      case TTypeKind::tkInteger: {
        const std::int32_t v = r.GetOrdProp(Obj.Object, P);
        std::string_view ident;
        // A colour with a name or a cursor with a name is written as that identifier; other values
        // are written as numbers.
        if (P.TypeName == "TColor" && ColorToIdent(TColor(v), ident)) {
          Out += ident;
        } else if (P.TypeName == "TCursor" && !CursorName(TCursor(v)).empty()) {
          Out += CursorName(TCursor(v));
        } else if (P.TypeInfo != nullptr && P.TypeInfo->MinValue >= 0) {
          Out += std::to_string(static_cast<std::uint32_t>(v));
        } else {
          Out += std::to_string(v);
        }
        return true;
      }
      case TTypeKind::tkChar:
      case TTypeKind::tkWChar: {
        const auto code = static_cast<std::uint32_t>(r.GetOrdProp(Obj.Object, P));
        // Printable ASCII is written as a quoted character; anything else as #code, kept to 8 bits
        // for tkChar and 16 for tkWChar, so 233 is written as #233.
        if (code >= 32 && code < 127) {
          AppendFormString(Out, std::string(1, static_cast<char>(code)));
        } else {
          Out += '#' + std::to_string(P.Kind == TTypeKind::tkChar ? code & 0xFF : code & 0xFFFF);
        }
        return true;
      }
      case TTypeKind::tkEnumeration:
        Out += GetEnumName(P.TypeInfo, r.GetOrdProp(Obj.Object, P));
        return true;
      case TTypeKind::tkSet: AppendFormSet(Out, P.TypeInfo, r.GetOrdProp(Obj.Object, P)); return true;
      case TTypeKind::tkFloat: AppendFormFloat(Out, r.GetFloatProp(Obj.Object, P)); return true;
      case TTypeKind::tkString:
      case TTypeKind::tkLString:
      case TTypeKind::tkWString:
      case TTypeKind::tkUString: AppendFormString(Out, r.GetStrProp(Obj.Object, P)); return true;
      case TTypeKind::tkInt64: Out += std::to_string(r.GetInt64Prop(Obj.Object, P)); return true;
      case TTypeKind::tkVariant: return AppendVariant(Out, r.GetVariantProp(Obj.Object, P));
      case TTypeKind::tkMethod:
      case TTypeKind::tkClassRef: {
        const std::string name = P.Kind == TTypeKind::tkMethod ? r.GetMethodProp(Obj.Object, P)
                                                               : r.GetClassRefProp(Obj.Object, P);
        Out += name;
        // An empty method or class-reference name writes no line at all.
        return !name.empty();
      }
      default: return false;
    }
  }

  static bool AppendVariant(std::string& Out, const Variant& V) {
    // Null, True and False are the identifiers the reader turns back into variants; variant types
    // not listed here write no line.
    switch (VarType(V) & varTypeMask) {
      case varNull: Out += "Null"; return true;
      case varBoolean: Out += V.AsBoolean() ? "True" : "False"; return true;
      case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
      case varLongWord: case varInt64:
        Out += std::to_string(V.AsInt64());
        return true;
      case varSingle: case varDouble: case varCurrency: case varDate:
        AppendFormFloat(Out, V.AsDouble());
        return true;
      case varOleStr: case varString: case varUString: AppendFormString(Out, V.AsString()); return true;
      default: return false;
    }
  }

  void WriteObject(const TReflected& Obj, const TPropInfo& P, const std::string& Prefix, int Indent) {
    const IReflector& r = *Obj.Reflector;
    const TReflected sub = r.GetObjectProp(Obj.Object, P);
    if (!sub) return;
    const IReflector& s = *sub.Reflector;
    // A component is written by name only, and only if the property is writable and the component
    // has a name; a collection is written in angle brackets; any other object has its properties
    // written with "Name." added in front of each.
    if (s.IsComponent(sub.Object)) {
      const std::string name = s.ComponentName(sub.Object);
      if (P.Writable && !name.empty()) FLines.push_back(Start(Indent, Prefix, P.Name) + name);
    } else if (s.IsCollection(sub.Object)) {
      WriteCollection(sub, Start(Indent, Prefix, P.Name), Indent);
    } else {
      WriteProperties(sub, Prefix + std::string(P.Name) + ".", Indent);
    }
  }

  // An empty collection is "<>"; otherwise "item" and "end" lines sit two spaces in, their
  // properties four, and '>' goes at the end of the last "end", which the reader reads as end
  // followed by the symbol.
  void WriteCollection(const TReflected& C, std::string Head, int Indent) {
    const IReflector& r = *C.Reflector;
    const int count = r.CollectionCount(C.Object);
    if (count == 0) {
      FLines.push_back(Head + "<>");
      return;
    }
    FLines.push_back(Head + "<");
    const std::string pad(static_cast<std::size_t>(Indent + 2), ' ');
    for (int i = 0; i < count; ++i) {
      FLines.push_back(pad + "item");
      WriteProperties(r.CollectionItem(C.Object, i), {}, Indent + 4);
      FLines.push_back(pad + "end");
    }
    FLines.back() += '>';
  }

  void WriteDefinitions(const TReflected& Obj, const std::string& Prefix, int Indent) {
    // Only a TPersistent defines extra properties; for any other object nothing more is written.
    auto* persistent = dynamic_cast<TPersistent*>(const_cast<TObject*>(ReflectedTObject(Obj)));
    if (persistent == nullptr) return;
    TDefinitionCollector filer;
    persistent->DefineProperties(filer);
    for (auto& d : filer.Definitions) {
      std::string head = Start(Indent, Prefix, d.Name);
      // A binary writer takes precedence; otherwise the value from the plain writer chooses
      // between a list, a binary block and a single-line value.
      if (d.WriteBinary) {
        WriteBinary(std::move(head), d.WriteBinary(), Indent);
        continue;
      }
      const TFormValue v = d.Write();
      if (v.Kind == TFormValue::TKind::List) {
        WriteList(std::move(head), v.Items, Indent);
      } else if (v.Kind == TFormValue::TKind::Binary) {
        WriteBinary(std::move(head), v.Bytes, Indent);
      } else {
        AppendFormValue(head, v);
        FLines.push_back(std::move(head));
      }
    }
  }

  // Each string goes on its own line two spaces in, and ')' is added to the last; an empty list is
  // "()".
  void WriteList(std::string Head, const std::vector<std::string>& Items, int Indent) {
    if (Items.empty()) {
      FLines.push_back(Head + "()");
      return;
    }
    FLines.push_back(Head + "(");
    for (const std::string& item : Items) {
      std::string line(static_cast<std::size_t>(Indent + 2), ' ');
      AppendFormString(line, item);
      FLines.push_back(std::move(line));
    }
    FLines.back() += ')';
  }

  void WriteBinary(std::string Head, const std::vector<std::uint8_t>& Bytes, int Indent) {
    if (Bytes.empty()) {
      FLines.push_back(Head + "{}");
      return;
    }
    FLines.push_back(Head + "{");
    static constexpr char kHex[] = "0123456789ABCDEF";
    // 32 bytes per line, so 40 bytes give one line of 64 hex digits and one of 16, the second
    // ending with '}'.
    for (std::size_t i = 0; i < Bytes.size(); i += 32) {
      std::string line(static_cast<std::size_t>(Indent + 2), ' ');
      for (std::size_t j = i; j < std::min(Bytes.size(), i + 32); ++j) {
        line += kHex[Bytes[j] >> 4];
        line += kHex[Bytes[j] & 15];
      }
      FLines.push_back(std::move(line));
    }
    FLines.back() += '}';
  }

  std::vector<std::string>& FLines;
  std::vector<TReflected> FPath;
};

}  // namespace

std::vector<std::string> ComponentToText(const TReflected& Component) {
  std::vector<std::string> lines;
  // An empty reflected object gives no lines.
  if (Component) TFormWriter(lines).WriteComponent(Component, 0);
  return lines;
}

}  // namespace quillmar
