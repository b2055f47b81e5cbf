// QuillmarFormatter: values of the application's own types as message
// details.
//
// Two ways. A formatter class registered with the manager for a content
// code turns a value into lines; the logger makes a fresh one per send:
//
//   class TPlayerFormatter : public TQuillmarFormatter {
//    public:
//     QUILLMAR_FORMATTER_CLASS(TPlayerFormatter)
//     void FormatData(const TQuillmarFormatterData& Data) override {
//       const TPlayer& p = Data.As<TPlayer>();   // EQuillmarFormatterError if not a TPlayer
//       AddNameValuePair("Name", p.Name);
//       AddNameValuePair("Average", p.Average, 3);
//     }
//     TQuillmarInspectorType InspectorType() override { return itStockProperties; }
//   };
//   QuillmarManager->RegisterCustomFormatter<TPlayerFormatter>(qmmUser + 1);
//   Logger.SendCustomData(qmmUser + 1, "Player", player);
//
// Or the value implements IQuillmarCustomData and formats itself:
//   Logger.SendCustomData("Player", &player);
//
// The inspector type tells the viewer how to show the lines, through the
// message's content code (ContentForInspectorType).
#pragma once

#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Object.h>
#include <quillmar/rtl/Strings.h>
#include <quillmar/rtl/Types.h>
#include <quillmar/logger/SendTraits.h>
#include <quillmar/rtl/Owned.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace quillmar {

enum TQuillmarInspectorType {
  itStockText = 0,
  itStockProperties = 1,
  itStockTable = 2,
  itStockHierarchy = 3,
  itCustom = 4
};

// qmmStockText, qmmStockProperties, qmmTable or qmmHierarchy; CustomCode
// itself for itCustom. The message keeps only custom codes from qmmUser
// (1000) on; any other code that is no message content travels as qmmText.
std::int32_t ContentForInspectorType(TQuillmarInspectorType InspectorType,
                                     std::int32_t CustomCode) noexcept;

// A formatter was handed a value of another type than it formats:
// "<formatter> expects <type>, got <type>".
QUILLMAR_DECLARE_EXCEPTION(EQuillmarFormatterError, Exception);

class IQuillmarCustomData;

namespace detail {
// A pointer to a value that formats itself (not null alone, not 0).
template <class P>
inline constexpr bool kCustomDataPointer =
    std::is_pointer_v<P> && std::is_convertible_v<P, IQuillmarCustomData*>;
// The readable C++ name of a type.
std::string TypeDisplayName(const std::type_info& Type);
}  // namespace detail

// The caller's value, as a formatter receives it: a reference that knows
// its type. It refers to the value for the duration of the send only.
class TQuillmarFormatterData {
 public:
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, TQuillmarFormatterData> &&
             !std::is_convertible_v<const T&, const IQuillmarCustomData*>)
  TQuillmarFormatterData(const T& Value) noexcept  // NOLINT: implicit on purpose
      : FValue(&Value), FType(&typeid(T)) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TObject, Pointee>)
      FObject = Value;
    else if constexpr (std::is_base_of_v<TObject, T>)
      FObject = &Value;
  }

  const std::type_info& Type() const noexcept { return *FType; }

  // The value as exactly the type it was sent as (cv and references
  // aside), or null.
  template <class T>
  const T* TryAs() const noexcept {
    return *FType == typeid(T) ? static_cast<const T*>(FValue) : nullptr;
  }
  // As TryAs, but a value of another type raises EQuillmarFormatterError.
  template <class T>
  const T& As() const {
    if (const T* value = TryAs<T>()) return *value;
    TypeMismatch(typeid(T));
  }
  // An object of the model, sent as itself or as a pointer to it, seen as T
  // (a TObject descendant) when it is one; null otherwise.
  template <class T>
  const T* TryAsObject() const noexcept {
    static_assert(std::is_base_of_v<TObject, T>);
    return dynamic_cast<const T*>(FObject);
  }
  template <class T>
  const T& AsObject() const {
    if (const T* object = TryAsObject<T>()) return *object;
    TypeMismatch(typeid(T));
  }

 private:
  [[noreturn]] void TypeMismatch(const std::type_info& Expected) const;

  const void* FValue;
  const std::type_info* FType;
  const TObject* FObject = nullptr;
};

// The base of formatters: collects lines. A descendant overrides FormatData
// (and usually InspectorType and TypeName) and builds its lines with AddLine
// and AddNameValuePair. A formatter lives for one message; it is used by
// one thread.
class TQuillmarFormatter : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarFormatter)

  TQuillmarFormatter() = default;

  // The lines, each followed by CR LF; "" when there are none.
  virtual std::string GetFormattedData() const { return FStringList.Text(); }
  std::string FormattedData() const { return GetFormattedData(); }

  // Turns Data into lines. The base adds none.
  virtual void FormatData(const TQuillmarFormatterData& Data);
  virtual TQuillmarInspectorType InspectorType() { return itStockText; }
  virtual std::string TypeName() { return FTypeName; }

  // One line each: Name, "=" and the value. Numbers and dates follow the
  // process's FormatSettings().
  //   Boolean "True"/"False"; Char the character; Integer and Int64 signed
  //   decimal; Cardinal "$FF" with AsHex, else unsigned decimal; Extended
  //   "%.*n" (thousands separators, Precision decimals); TDateTime short
  //   date, a blank and long time (no time at midnight), "??" when not a
  //   number; PWideChar the text to its NUL (null: nothing); TPoint and
  //   TSmallPoint "( x, y )"; TRect "( l, t, r, b )"; string as it is.
  template <class B> requires std::is_same_v<B, bool>
  void AddNameValuePair(std::string_view Name, B Value) { AddBoolean(Name, Value); }
  template <class C> requires(std::is_same_v<C, char16_t> || std::is_same_v<C, char>)
  void AddNameValuePair(std::string_view Name, C Value) {
    AddChar(Name, static_cast<char16_t>(static_cast<std::make_unsigned_t<C>>(Value)));
  }
  void AddNameValuePair(std::string_view Name, TDateTime Value);
  void AddNameValuePair(std::string_view Name, std::uint32_t Value, bool AsHex);
  void AddNameValuePair(std::string_view Name, long double Value, std::int32_t Precision);
  template <class T> requires(detail::kSendSigned<T> || detail::kSendWord<T>)
  void AddNameValuePair(std::string_view Name, T Value) { AddInteger(Name, Value); }
  template <class P> requires detail::kSendWideText<P>
  void AddNameValuePair(std::string_view Name, P Value) { AddWideText(Name, Value); }
  void AddNameValuePair(std::string_view Name, TPoint Value);
  void AddNameValuePair(std::string_view Name, TSmallPoint Value);
  void AddNameValuePair(std::string_view Name, const TRect& Value);
  void AddNameValuePair(std::string_view Name, std::string_view Value);
  void AddNameValuePair(std::string_view Name, const char* Value) {
    AddNameValuePair(Name, std::string_view(Value != nullptr ? Value : ""));
  }
  void AddNameValuePair(std::string_view Name, const std::string& Value) {
    AddNameValuePair(Name, std::string_view(Value));
  }
  // Appends Line as one line.
  virtual void AddLine(std::string_view Line) { FStringList.Add(Line); }

 protected:
  void SetTypeName(std::string_view Value) { FTypeName = Value; }

 private:
  void AddBoolean(std::string_view Name, bool Value);
  void AddChar(std::string_view Name, char16_t Value);
  void AddInteger(std::string_view Name, std::int64_t Value);
  void AddWideText(std::string_view Name, const char16_t* Value);

  TStringList FStringList;
  std::string FTypeName;
};

// Gives a formatter class its name, for ClassName() and for the registry's
// messages: QUILLMAR_FORMATTER_CLASS(TPlayerFormatter). Every registered
// formatter class uses it.
#define QUILLMAR_FORMATTER_CLASS(Name) QUILLMAR_CLASS_NAME(Name)

// A class reference: what the registry keeps to make a formatter of a class.
struct TQuillmarFormatterMeta {
  const char* ClassName;
  TOwned<TQuillmarFormatter> (*Create)();
};
using TQuillmarFormatterClass = const TQuillmarFormatterMeta*;

// The class reference of F, a default-constructible TQuillmarFormatter.
template <class F>
TQuillmarFormatterClass FormatterClass() noexcept {
  static_assert(std::is_base_of_v<TQuillmarFormatter, F> && std::is_default_constructible_v<F>);
  // Names, not addresses: an ASan build cannot compare the addresses of
  // functions with external linkage at compile time.
  static_assert(std::is_same_v<F, TQuillmarFormatter> ||
                    F::StaticClassName() != TQuillmarFormatter::StaticClassName(),
                "declare the formatter class with QUILLMAR_FORMATTER_CLASS(Name)");
  static constexpr TQuillmarFormatterMeta kMeta{
      F::StaticClassName().data(), []() -> TOwned<TQuillmarFormatter> {
        return MakeOwned<F>();
      }};
  return &kMeta;
}

class TQuillmarFormatterItem : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarFormatterItem)

  TQuillmarFormatterItem(std::int32_t MsgType, TQuillmarFormatterClass FormatterClass) noexcept
      : FMsgType(MsgType), FFormatterClass(FormatterClass) {}

  std::int32_t MsgType() const noexcept { return FMsgType; }
  void SetMsgType(std::int32_t Value) noexcept { FMsgType = Value; }
  TQuillmarFormatterClass FormatterClass() const noexcept { return FFormatterClass; }
  void SetFormatterClass(TQuillmarFormatterClass Value) noexcept { FFormatterClass = Value; }

 private:
  std::int32_t FMsgType;  // the content code
  TQuillmarFormatterClass FFormatterClass;
};

// Formatter classes by content code, in registration order. Owns its items.
// Not thread-safe: fill it before logging threads start; afterwards any
// thread may look up.
class TQuillmarFormatterList : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarFormatterList)

  // Appends an item; its index.
  int Add(std::int32_t MsgType, TQuillmarFormatterClass FormatterClass);
  // The class of the first item for MsgType, or null.
  TQuillmarFormatterClass FindFormatterClass(std::int32_t MsgType) const noexcept;
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Indexes outside 0..Count()-1 raise EListError.
  TQuillmarFormatterItem& Items(int Idx) const;
  // Puts Item at Idx; the item it replaces is freed.
  void SetItems(int Idx, TOwned<TQuillmarFormatterItem> Item);
  void Delete(int Idx);
  void Clear() noexcept { FItems.clear(); }

 private:
  void CheckIndex(int Idx) const;
  std::vector<TOwned<TQuillmarFormatterItem>> FItems;
};

QUILLMAR_DECLARE_EXCEPTION(EListError, Exception);

// A value that formats itself. The logger does not own it.
class IQuillmarCustomData {
 public:
  // Writes the value's lines into Details.
  virtual void FormatData(TStrings& Details) = 0;
  virtual TQuillmarInspectorType InspectorType() = 0;
  // The content code used when InspectorType is itCustom.
  virtual std::int32_t MsgContent() = 0;
  virtual std::string TypeName() = 0;

 protected:
  ~IQuillmarCustomData() = default;
};

}  // namespace quillmar
