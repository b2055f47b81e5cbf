// Any QObject through the reflection interface, and QFont values as the
// font objects of its properties.
#include <quillmar/qt/Reflection.h>

#include "MetaTypes.h"

#include <QFont>
#include <QObject>
#include <QWidget>

#include <memory>

namespace quillmar::qt {
namespace {

// Only Reflect(const QObject*) pairs kObjectReflector with an object, so every Obj given to
// TObjectReflector points to a QObject.
const QObject& AsObject(const void* Obj) { return *static_cast<const QObject*>(Obj); }

// Qt's lists are of non-const pointers; the views stay read-only.
QList<QWidget*> ChildControls(const QObject& o) {
  // Collects direct children that are widgets but not top-level windows, in children() order.
  // ControlCount and Control each rebuild this list, so an index means the same control only while
  // the children do not change between the two calls.
  QList<QWidget*> controls;
  for (QObject* child : o.children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w != nullptr && !w->isWindow()) controls.push_back(w);
  }
  return controls;
}

// Presents a QFont with no properties; callers get its data through FontSummary.
class TFontReflector final : public IReflector {
 public:
  std::string_view ClassName(const void*) const override { return "QFont"; }
  bool HasTypeInfo(const void*) const override { return false; }
  int PropertyCount(const void*) const override { return 0; }
  const TPropInfo& Property(const void*, int) const override { return FNone; }
  std::int32_t GetOrdProp(const void*, const TPropInfo&) const override { return 0; }
  std::int64_t GetInt64Prop(const void*, const TPropInfo&) const override { return 0; }
  long double GetFloatProp(const void*, const TPropInfo&) const override { return 0; }
  std::string GetStrProp(const void*, const TPropInfo&) const override { return {}; }
  Variant GetVariantProp(const void*, const TPropInfo&) const override { return {}; }
  TReflected GetObjectProp(const void*, const TPropInfo&) const override { return {}; }

  bool FontSummary(const void* Obj, TFontSummary& Font) const override {
    const QFont& f = *static_cast<const QFont*>(Obj);
    Font.Name = f.family().toStdString();
    // Falls back to rounding pointSizeF when pointSize is not positive.
    Font.Size = f.pointSize() > 0 ? f.pointSize() : qRound(f.pointSizeF());
    Font.Bold = f.bold();
    Font.Italic = f.italic();
    Font.Underline = f.underline();
    Font.StrikeOut = f.strikeOut();
    return true;
  }

 private:
  // One empty record returned for any index, since PropertyCount is 0.
  TPropInfo FNone;
};

class TObjectReflector final : public IReflector {
 public:
  std::string_view ClassName(const void* Obj) const override {
    return AsObject(Obj).metaObject()->className();
  }
  bool HasTypeInfo(const void*) const override { return true; }
  int PropertyCount(const void* Obj) const override {
    return static_cast<int>(Info(Obj).Props.size());
  }
  const TPropInfo& Property(const void* Obj, int Index) const override {
    return Info(Obj).Props[static_cast<std::size_t>(Index)];
  }

  // The record's address gives its index, and the rule stored at that index converts the value
  // read.
  std::int32_t GetOrdProp(const void* Obj, const TPropInfo& Prop) const override {
    const std::size_t i = IndexOf(Obj, Prop);
    const detail::TClassInfo& info = Info(Obj);
    return detail::OrdinalOf(info.Meta[i], info.Rules[i], Read(Obj, Prop));
  }
  std::int64_t GetInt64Prop(const void* Obj, const TPropInfo& Prop) const override {
    const QVariant v = Read(Obj, Prop);
    const int id = v.metaType().id();
    // An unsigned 64-bit value is read as unsigned and cast, so its bit pattern is kept; values
    // above the signed maximum come out negative.
    if (id == QMetaType::ULongLong || id == QMetaType::ULong)
      return static_cast<std::int64_t>(v.toULongLong());
    return v.toLongLong();
  }
  long double GetFloatProp(const void* Obj, const TPropInfo& Prop) const override {
    const QVariant v = Read(Obj, Prop);
    switch (Rule(Obj, Prop)) {
      case detail::TValueRule::DateTime:
      case detail::TValueRule::Date:
      case detail::TValueRule::Time: return detail::DateTimeOf(v).Value;
      default: return v.toDouble();
    }
  }
  std::string GetStrProp(const void* Obj, const TPropInfo& Prop) const override {
    const QVariant v = Read(Obj, Prop);
    // A byte array is copied as raw bytes rather than through QString's text conversion.
    if (v.metaType().id() == QMetaType::QByteArray) return v.toByteArray().toStdString();
    return v.toString().toStdString();
  }
  Variant GetVariantProp(const void* Obj, const TPropInfo& Prop) const override {
    return detail::VariantOf(Read(Obj, Prop));
  }
  TReflected GetObjectProp(const void* Obj, const TPropInfo& Prop) const override {
    const QVariant v = Read(Obj, Prop);
    // A font property is read by value and wrapped in its own copy, which has no QObject behind
    // it.
    if (Rule(Obj, Prop) == detail::TValueRule::Font) return Reflect(v.value<QFont>());
    if (!v.metaType().flags().testFlag(QMetaType::PointerToQObject)) return {};
    // constData points at the stored QObject pointer; a null pointer there gives an empty
    // TReflected from Reflect.
    return Reflect(*static_cast<QObject* const*>(v.constData()));
  }

  bool IsComponent(const void*) const override { return true; }
  std::string ComponentName(const void* Obj) const override {
    return AsObject(Obj).objectName().toStdString();
  }
  TReflected Owner(const void* Obj) const override { return Reflect(AsObject(Obj).parent()); }
  // Components are all QObject children, not only widgets, unlike ControlCount.
  int ComponentCount(const void* Obj) const override {
    return static_cast<int>(AsObject(Obj).children().size());
  }
  TReflected Component(const void* Obj, int Index) const override {
    return Reflect(AsObject(Obj).children().at(Index));
  }

  bool IsControl(const void* Obj) const override { return AsObject(Obj).isWidgetType(); }
  // A top-level window or a non-widget has no parent control, even when it has a QObject parent.
  TReflected Parent(const void* Obj) const override {
    const auto* w = qobject_cast<const QWidget*>(&AsObject(Obj));
    return w != nullptr && !w->isWindow() ? Reflect(w->parentWidget()) : TReflected();
  }
  int ControlCount(const void* Obj) const override {
    return static_cast<int>(ChildControls(AsObject(Obj)).size());
  }
  TReflected Control(const void* Obj, int Index) const override {
    return Reflect(ChildControls(AsObject(Obj)).at(Index));
  }

 private:
  // Looked up on every call from the object's dynamic meta-object, so subclasses get their own
  // cached record.
  static const detail::TClassInfo& Info(const void* Obj) {
    return detail::ClassInfoOf(*AsObject(Obj).metaObject());
  }
  // Prop is one of the records of Obj's class.
  static std::size_t IndexOf(const void* Obj, const TPropInfo& Prop) {
    // Pointer difference from the start of Props: a record at Props.data() + 3 gives index 3.
    return static_cast<std::size_t>(&Prop - Info(Obj).Props.data());
  }
  static detail::TValueRule Rule(const void* Obj, const TPropInfo& Prop) {
    return Info(Obj).Rules[IndexOf(Obj, Prop)];
  }
  static QVariant Read(const void* Obj, const TPropInfo& Prop) {
    // Reads through the QMetaProperty recorded at the record's index, with the object as the
    // target.
    return Info(Obj).Meta[IndexOf(Obj, Prop)].read(&AsObject(Obj));
  }
};

// constinit forces constant initialisation, so both reflectors exist before any dynamic
// initialiser could call Reflect.
constinit const TObjectReflector kObjectReflector;
constinit const TFontReflector kFontReflector;

}  // namespace

TReflected Reflect(const QObject* Object) {
  if (Object == nullptr) return {};
  // The object is not owned, so the third member stays null.
  return TReflected{&kObjectReflector, Object, nullptr};
}

TReflected Reflect(const QFont& Font) {
  // The font is copied into a shared_ptr handed to the TReflected with the pointer, so the object
  // outlives both this call and the caller's font.
  auto copy = std::make_shared<const QFont>(Font);
  const void* object = copy.get();
  return TReflected{&kFontReflector, object, std::move(copy)};
}

}  // namespace quillmar::qt
