// Quillmar runtime layer: data a class streams beside its published
// properties.
//
// Component streaming (quillmar/rtl/FormText.h) asks every persistent
// object it writes or reads for its DefineProperties. A class declares each
// extra value with a name, a reader for the value read back, a writer that
// gives the value to write, and whether there is anything to write:
//
//   void TStrings::DefineProperties(TFiler& Filer) {
//     TPersistent::DefineProperties(Filer);
//     Filer.DefineProperty("Strings",
//         [this](const TFormValue& v) { ... v.Items ... },
//         [this] { return TFormValue::List(...); }, Count() > 0);
//   }
//
// A value that a reader cannot take raises EReadError; streaming adds the
// line it came from.
#pragma once

#include <quillmar/rtl/Exceptions.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// Malformed form text, or a value its property cannot take. The message
// names the line: "Line 3: Invalid property value".
QUILLMAR_DECLARE_EXCEPTION(EReadError, Exception);

// One value of form text.
struct TFormValue {
  enum class TKind : std::uint8_t { Integer, Float, String, Ident, Set, List, Binary };

  TKind Kind = TKind::Integer;
  std::int64_t Integer = 0;
  long double Float = 0;
  std::string Text;                 // String, Ident
  std::vector<std::string> Items;   // Set: the member names; List: the strings
  std::vector<std::uint8_t> Bytes;  // Binary

  static TFormValue OfInteger(std::int64_t V);
  static TFormValue OfString(std::string_view V);
  static TFormValue OfIdent(std::string_view V);
  static TFormValue OfList(std::vector<std::string> V);
};

class TFiler {
 public:
  using TReader = std::function<void(const TFormValue&)>;
  using TWriter = std::function<TFormValue()>;
  using TBinaryReader = std::function<void(std::span<const std::uint8_t>)>;
  using TBinaryWriter = std::function<std::vector<std::uint8_t>()>;

  // Either of Read and Write may be empty: a value only ever read (or only
  // written). Write is called only when HasData.
  virtual void DefineProperty(std::string_view Name, TReader Read, TWriter Write,
                              bool HasData) = 0;
  virtual void DefineBinaryProperty(std::string_view Name, TBinaryReader Read,
                                    TBinaryWriter Write, bool HasData) = 0;

 protected:
  ~TFiler() = default;
};

}  // namespace quillmar
