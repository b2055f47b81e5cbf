// Quillmar runtime layer: components as form-file text, both ways.
//
// Writing turns a component, its stored properties and the components it
// owns into text:
//
//   object btnOK: TButton
//     Caption = 'OK'
//     Font.Style = [fsBold]
//     Columns = <
//       item
//         Width = 80
//       end>
//     Lines.Strings = (
//       'first'
//       'second')
//     Data = {
//       0A0B0C}
//   end
//
// Strings are quoted, a quote doubled, a control character written as #nn
// between quoted runs ('a'#9'b'); sets are [a, b]; enumerations, colours and
// cursors with a name are identifiers; a component reference is the other
// component's name; a sub-object that is not a component is written through
// its own properties (Font.Name = ...). Every readable, stored property is
// written (a class property also when it cannot be set), whatever its
// value, except a missing object and an event without a handler name, so
// that reading the text back and writing again gives the same text.
// Properties are written in declaration order, ancestors' first, then the
// data a class declares with DefineProperties; a component's Name is on its
// object line.
//
// Reading parses outside input: any malformed text or value a property
// cannot take raises EReadError naming the line; nothing is left half-made
// that the root does not own. Components are created by class name from
// the registry below, owned by the component whose block encloses theirs;
// an owned component that already has the name read is read into instead.
// A reference to a component the text does not hold is left unset.
//
// The registry is process-wide and locked; the writing and reading of one
// tree belong to one thread.
#pragma once

#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/Filer.h>
#include <quillmar/rtl/Published.h>
#include <quillmar/rtl/Reflection.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// The form text of Component, one line per item, two blanks per level.
std::vector<std::string> ComponentToText(const TReflected& Component);

// Reads Text into Root, whose class must be the text's root class; the
// root takes the text's name.
void ReadComponentText(std::string_view Text, TComponent& Root);
// Reads Text into a new root of the registered class the text names.
std::unique_ptr<TComponent> ReadComponentText(std::string_view Text);

struct TComponentClass {
  // A new component without owner, and one owned by Owner.
  std::unique_ptr<TComponent> (*Create)() = nullptr;
  TComponent& (*CreateOwned)(TComponent& Owner) = nullptr;
};

// Makes a class creatable by its name (letter case ignored); registering a
// name again replaces the earlier class.
void RegisterComponentClass(std::string_view Name, TComponentClass Class);
template <class T>
void RegisterComponentClass() {
  RegisterComponentClass(T::StaticClassName(),
                         {[]() -> std::unique_ptr<TComponent> { return std::make_unique<T>(); },
                          [](TComponent& Owner) -> TComponent& { return *new T(&Owner); }});
}
// The registered class of that name; false when there is none.
bool FindComponentClass(std::string_view Name, TComponentClass& Class);

}  // namespace quillmar
