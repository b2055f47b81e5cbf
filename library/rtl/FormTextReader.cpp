// Reading form text into components. The text comes from outside: every
// fault is an EReadError naming its line, and nesting is bounded.
#include "FormTextLexer.h"
#include "FormTextValues.h"

#include <quillmar/rtl/Collection.h>
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Controls.h>
#include <quillmar/rtl/FormText.h>
#include <quillmar/rtl/Published.h>
#include <quillmar/rtl/StrUtils.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace quillmar {

namespace {

using namespace detail;
using TKind = TFormToken::TKind;

// Deeper nesting is refused rather than risking the stack.
constexpr int kMaxDepth = 200;

// Finds what a class defines under one name, to hand it the value read.
class TDefinitionFinder final : public TFiler {
 public:
  explicit TDefinitionFinder(std::string_view Name) : FName(Name) {}
  TReader Read;
  TBinaryReader ReadBinary;
  bool Found = false;

  // Only the first definition matching Name, compared without case, is kept; later matches with
  // the same name are ignored.
  void DefineProperty(std::string_view Name, TReader R, TWriter, bool) override {
    if (!Found && SameText(Name, FName)) {
      Found = true;
      Read = std::move(R);
    }
  }
  // Found is shared with DefineProperty, so a binary and a plain definition under one name never
  // both get kept.
  void DefineBinaryProperty(std::string_view Name, TBinaryReader R, TBinaryWriter, bool) override {
    if (!Found && SameText(Name, FName)) {
      Found = true;
      ReadBinary = std::move(R);
    }
  }

 private:
  std::string_view FName;
};

// Parses one object block and its nested blocks into components. Component references cannot be
// set while reading, since the target may come later in the text, so they are gathered in FFixups
// and applied in Finish.
class TFormReader {
 public:
  explicit TFormReader(std::string_view Text) : FLex(Text) {}

  // The text's class must match the existing root's class, compared without case, before anything
  // is changed.
  void ReadInto(TComponent& Root) {
    const THeader header = ReadHeader();
    if (!SameText(header.ClassName, Root.ClassName()))
      TFormLexer::Fail(header.Line, "Wrong class: " + header.ClassName + " is not " + Root.ClassName());
    Finish(Root, header);
  }

  // The root is created from the class named in the header, which must be registered where
  // FindComponentClass can find it.
  std::unique_ptr<TComponent> ReadNew() {
    const THeader header = ReadHeader();
    std::unique_ptr<TComponent> root = FindClass(header).Create();
    Finish(*root, header);
    return root;
  }

 private:
  struct THeader {
    std::string Name;
    std::string ClassName;
    int Line = 0;
  };
  // A pending reference: the property of Object to set once a component named Name is found, with
  // the collections holding Object so that the record can be dropped if one of them is cleared.
  struct TFixup {
    TObject* Object;
    const TPublishedProp* Prop;
    std::string Name;
    std::vector<const TCollection*> Inside;  // the collections holding Object
  };

  // The root takes the header's name only when the text gives one; reading starts at depth 1, and
  // after the final end only End may follow.
  void Finish(TComponent& Root, const THeader& Header) {
    FRoot = &Root;
    if (!Header.Name.empty()) Root.SetName(Header.Name);
    ReadBody(Root, 1);
    if (FLex.Current().Kind != TKind::End) FLex.Fail("Text after the final end");
    // References are resolved only after the whole text is read; a name that matches no component
    // leaves its property untouched.
    for (const TFixup& f : FFixups) {
      if (TComponent* target = FindByName(Root, f.Name)) f.Prop->SetObject(*f.Object, target);
    }
  }

  // Depth-first from Where itself, comparing names without case, so the first match in that order
  // wins.
  static TComponent* FindByName(TComponent& Where, std::string_view Name) {
    if (SameText(Where.Name(), Name)) return &Where;
    for (int i = 0; i < Where.ComponentCount(); ++i)
      if (TComponent* found = FindByName(*Where.Components(i), Name)) return found;
    return nullptr;
  }

  TComponentClass FindClass(const THeader& Header) {
    TComponentClass cls;
    if (!FindComponentClass(Header.ClassName, cls))
      TFormLexer::Fail(Header.Line, "Class " + Header.ClassName + " not found");
    return cls;
  }

  bool AtObject() const {
    const TFormToken& t = FLex.Current();
    // object, inherited and inline all start a block and are read the same way.
    return t.IsIdent("object") || t.IsIdent("inherited") || t.IsIdent("inline");
  }

  // A dotted name is refused here, since names and class names are single words.
  std::string TakeSimpleIdent(std::string_view What) {
    if (FLex.Current().Kind != TKind::Ident || FLex.Current().Text.find('.') != std::string::npos)
      FLex.Fail(std::string(What) + " expected");
    return FLex.Take().Text;
  }

  // The header is either "object Class" or "object Name: Class"; the first word read is moved into
  // Name once a colon shows it was a name, and Line is the line of the keyword.
  THeader ReadHeader() {
    if (!AtObject()) FLex.Fail("object expected");
    THeader h;
    h.Line = FLex.Take().Line;
    h.ClassName = TakeSimpleIdent("Name");
    if (FLex.Current().Is(':')) {
      FLex.Advance();
      h.Name = std::move(h.ClassName);
      h.ClassName = TakeSimpleIdent("Class name");
    }
    return h;
  }

  void ReadBody(TComponent& C, int Depth) {
    if (Depth > kMaxDepth) FLex.Fail("Nesting too deep");
    // Properties must all come before child objects; the first object keyword ends them, and any
    // token that is not an identifier falls through to the end check.
    while (FLex.Current().Kind == TKind::Ident && !AtObject() && !FLex.Current().IsIdent("end"))
      ReadProperty(C, Depth);
    while (AtObject()) {
      const THeader h = ReadHeader();
      // An owned component with the same name and class is reused and filled in, as when reading
      // into an existing root; otherwise a new one is created, owned by C.
      TComponent* child = h.Name.empty() ? nullptr : C.FindComponent(h.Name);
      if (child == nullptr || !SameText(child->ClassName(), h.ClassName)) {
        child = &FindClass(h).CreateOwned(C);
        child->SetName(h.Name);
      }
      ReadBody(*child, Depth + 1);
    }
    if (!FLex.Current().IsIdent("end")) FLex.Fail("end expected");
    FLex.Advance();
  }

  // Obj.Sub.Name = value: the object the last part belongs to.
  TObject& Resolve(TObject& Start, std::string_view& Name, int Line) {
    TObject* obj = &Start;
    for (std::size_t dot; (dot = Name.find('.')) != std::string_view::npos;) {
      const TPropInfo* p = Reflect(obj).FindProperty(Name.substr(0, dot));
      const auto* prop = static_cast<const TPublishedProp*>(p);
      if (prop == nullptr || prop->GetObject == nullptr)
        TFormLexer::Fail(Line, "Property " + std::string(Name.substr(0, dot)) + " does not exist");
      obj = prop->GetObject(*obj);
      // A step of the path must lead to a non-null object that is not a component; components are
      // reached through references by name, not edited through a dotted path. For "Font.Style" the
      // loop leaves Font's object and Name as "Style".
      if (obj == nullptr || dynamic_cast<TComponent*>(obj) != nullptr)
        TFormLexer::Fail(Line, "Invalid property path");
      Name.remove_prefix(dot + 1);
    }
    return *obj;
  }

  void ReadProperty(TObject& Target, int Depth) {
    const TFormToken path = FLex.Take();
    if (!FLex.Current().Is('=')) FLex.Fail("= expected");
    FLex.Advance();
    // path is a copy owned by this call, so name can view its text for as long as the property is
    // being read.
    std::string_view name = path.Text;
    TObject& obj = Resolve(Target, name, path.Line);
    const auto* prop = static_cast<const TPublishedProp*>(Reflect(obj).FindProperty(name));
    try {
      if (prop != nullptr) {
        // A '<' after the = starts a collection, which replaces the property's items rather than
        // giving a value.
        if (FLex.Current().Is('<')) return ReadCollection(obj, *prop, Depth);
        return Apply(obj, *prop, ReadValue(), path.Line);
      }
      // A name that is not published is looked for among what the object defines through
      // DefineProperties.
      TDefinitionFinder finder(name);
      if (auto* persistent = dynamic_cast<TPersistent*>(&obj)) persistent->DefineProperties(finder);
      if (!finder.Found) TFormLexer::Fail(path.Line, "Property " + std::string(name) + " does not exist");
      const TFormValue value = ReadValue();
      // A binary value goes only to a binary reader and any other value only to a plain reader; a
      // definition found with neither reader consumes the value and ignores it.
      if (finder.ReadBinary && value.Kind == TFormValue::TKind::Binary) {
        finder.ReadBinary(value.Bytes);
      } else if (finder.Read && value.Kind != TFormValue::TKind::Binary) {
        finder.Read(value);
      } else if (finder.Read || finder.ReadBinary) {
        TFormLexer::Fail(path.Line, "Invalid property value");
      }
    } catch (const EReadError& e) {
      // An EReadError whose text already starts with "Line " came from Fail and keeps its own
      // line; any other error is rethrown naming the line of the property.
      if (e.Message().rfind("Line ", 0) == 0) throw;
      TFormLexer::Fail(path.Line, e.Message());
    } catch (const Exception& e) {
      TFormLexer::Fail(path.Line, e.Message());
    }
  }

  // Replaces the collection's items with those in "< item ... end ... >"; the property must lead
  // to a TCollection, and items are read one level deeper.
  void ReadCollection(TObject& Obj, const TPublishedProp& Prop, int Depth) {
    const int line = FLex.Take().Line;
    auto* collection = Prop.GetObject ? dynamic_cast<TCollection*>(Prop.GetObject(Obj)) : nullptr;
    if (collection == nullptr) TFormLexer::Fail(line, "Invalid property value");
    if (Depth >= kMaxDepth) TFormLexer::Fail(line, "Nesting too deep");
    // References recorded on the old items die with them.
    std::erase_if(FFixups, [&](const TFixup& f) {
      return std::find(f.Inside.begin(), f.Inside.end(), collection) != f.Inside.end();
    });
    collection->Clear();
    // FInside is pushed while items are read, so that every reference recorded inside them lists
    // this collection.
    FInside.push_back(collection);
    while (FLex.Current().IsIdent("item")) {
      FLex.Advance();
      TCollectionItem* item = collection->Add();
      // An item holds only properties, no nested objects, up to its end.
      while (FLex.Current().Kind == TKind::Ident && !FLex.Current().IsIdent("end"))
        ReadProperty(*item, Depth + 1);
      if (!FLex.Current().IsIdent("end")) FLex.Fail("end expected");
      FLex.Advance();
    }
    FInside.pop_back();
    if (!FLex.Current().Is('>')) FLex.Fail("> expected");
    FLex.Advance();
  }

  // Reads one value of any kind; '[' starts a set and '(' a list, and any other symbol is refused.
  TFormValue ReadValue() {
    TFormValue v;
    const TFormToken& t = FLex.Current();
    switch (t.Kind) {
      // An integer leaves the value's Kind at its default, as OfInteger does.
      case TKind::Integer: v.Integer = FLex.Take().Integer; return v;
      case TKind::Float:
        v.Kind = TFormValue::TKind::Float;
        v.Float = FLex.Take().Float;
        return v;
      case TKind::String: return TFormValue::OfString(ReadString());
      case TKind::Ident: return TFormValue::OfIdent(FLex.Take().Text);
      case TKind::Binary:
        v.Kind = TFormValue::TKind::Binary;
        v.Bytes = FLex.Take().Bytes;
        return v;
      default: break;
    }
    if (t.Is('[')) return ReadSet();
    if (t.Is('(')) return ReadList();
    FLex.Fail("Invalid property value");
  }

  // Joins parts written as 'a' + 'b' into one string; each '+' must be followed by another string.
  std::string ReadString() {
    std::string text = FLex.Take().Text;
    while (FLex.Current().Is('+')) {
      FLex.Advance();
      if (FLex.Current().Kind != TKind::String) FLex.Fail("String expected");
      text += FLex.Take().Text;
    }
    return text;
  }

  // Names are separated by commas: "[]" is empty, while a comma that is missing, doubled or
  // trailing is refused.
  TFormValue ReadSet() {
    TFormValue v;
    v.Kind = TFormValue::TKind::Set;
    FLex.Advance();
    while (!FLex.Current().Is(']')) {
      if (!v.Items.empty()) {
        if (!FLex.Current().Is(',')) FLex.Fail(", expected");
        FLex.Advance();
      }
      v.Items.push_back(TakeSimpleIdent("Identifier"));
    }
    FLex.Advance();
    return v;
  }

  // List items are strings with no separator between them, each of which may itself be joined with
  // '+'.
  TFormValue ReadList() {
    TFormValue v;
    v.Kind = TFormValue::TKind::List;
    FLex.Advance();
    while (!FLex.Current().Is(')')) {
      if (FLex.Current().Kind != TKind::String) FLex.Fail("String expected");
      v.Items.push_back(ReadString());
    }
    FLex.Advance();
    return v;
  }

  void Apply(TObject& Obj, const TPublishedProp& P, const TFormValue& V, int Line) {
    std::string fixup;
    ApplyFormValue(Obj, P, V, Line, fixup);
    // A copy of FInside is stored with the reference, so clearing any collection that holds Obj
    // can drop it.
    if (!fixup.empty()) FFixups.push_back({&Obj, &P, std::move(fixup), FInside});
  }

  TFormLexer FLex;
  TComponent* FRoot = nullptr;
  // Filled by Apply and emptied of entries inside a collection when that collection is cleared by
  // ReadCollection.
  std::vector<TFixup> FFixups;
  std::vector<const TCollection*> FInside;
};

}  // namespace

void ReadComponentText(std::string_view Text, TComponent& Root) { TFormReader(Text).ReadInto(Root); }

std::unique_ptr<TComponent> ReadComponentText(std::string_view Text) {
  return TFormReader(Text).ReadNew();
}

}  // namespace quillmar
