/*
 * Describes the properties of a QMetaObject for the reflection interface and reads their QVariant
 * values as ordinals, day counts or Variants. ClassInfoOf looks up a process-wide cache under its
 * mutex. On the first request for a meta-object, Describe classifies each property through KindOf
 * and records three parallel vectors that share one index per property. Enumerations and flags get
 * a descriptor in the same cache, keyed by scope and name, whose type info the property records
 * point at. The reading functions take the rule fixed at describe time, so a property's rule never
 * depends on the value read.
 */
#include "MetaTypes.h"

#include <quillmar/rtl/Types.h>
#include <quillmar/rtl/Colors.h>

#include <QColor>
#include <QCursor>
#include <QDateTime>
#include <QFont>
#include <QMetaEnum>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace quillmar::qt::detail {
namespace {

// The descriptor of one Q_ENUM or Q_FLAG; for a flag, Element is the
// enumeration of its bits and Info the set over them.
struct TEnumDescriptor {
  std::string QualifiedName;  // "Qt::Alignment": the declared type's name
  std::string Name;
  std::string ElementName;
  std::vector<std::string> Keys;
  // Views over Keys, made only once Keys is complete, because Element.Identifiers points at this
  // array; resizing Keys afterwards would leave the views dangling.
  std::vector<std::string_view> KeyViews;
  TTypeInfo Element;
  TTypeInfo Info;
};

// One mutex guards both maps; EnumDescriptor is reached only through Describe while ClassInfoOf
// holds it. Entries are never erased, and their unique_ptr targets do not move on rehash, so
// references handed out stay valid.
struct TCache {
  std::mutex FLock;
  std::unordered_map<const QMetaObject*, std::unique_ptr<TClassInfo>> Classes;
  std::map<std::string, std::unique_ptr<TEnumDescriptor>> Enums;
};

// A function-local static, built on first use, with thread-safe initialisation by the language.
TCache& Cache() {
  static TCache cache;
  return cache;
}

// The bits of a flag: one identifier per bit up to the highest a key sets.
void FillFlagKeys(const QMetaEnum& e, TEnumDescriptor& d) {
  // Finds the highest bit any key sets. For keys 0x1, 0x2 and 0x20, high is 5, giving six names
  // bit0 to bit5; a flag whose keys set no bit still gets the single name bit0.
  int high = 0;
  for (int i = 0; i < e.keyCount(); ++i)
    for (int bit = 0; bit < 32; ++bit)
      if (std::uint32_t(e.value(i)) & (1u << bit)) high = std::max(high, bit);
  d.Keys.resize(static_cast<std::size_t>(high) + 1);
  for (int bit = 0; bit <= high; ++bit) d.Keys[bit] = "bit" + std::to_string(bit);
  for (int i = 0; i < e.keyCount(); ++i) {
    const auto v = std::uint32_t(e.value(i));
    // Only single-bit values rename their bit: zero and combined masks fail the power-of-two test.
    // In the example, bits 0, 1 and 5 take key names and bits 2 to 4 keep "bitN". A later key on
    // the same bit overwrites an earlier one.
    if (v != 0 && (v & (v - 1)) == 0) d.Keys[static_cast<std::size_t>(std::countr_zero(v))] = e.key(i);
  }
}

// Every property of the same enumeration shares one descriptor. operator[] inserts an empty slot
// on the first lookup, and that slot is filled below.
const TEnumDescriptor& EnumDescriptor(const QMetaEnum& e, TCache& cache) {
  const std::string key = std::string(e.scope()) + "::" + e.name();
  auto& slot = cache.Enums[key];
  if (slot) return *slot;
  slot = std::make_unique<TEnumDescriptor>();
  TEnumDescriptor& d = *slot;
  d.QualifiedName = key;
  d.Name = e.name();
  d.ElementName = e.enumName();
  if (e.isFlag()) {
    FillFlagKeys(e, d);
  } else {
    for (int i = 0; i < e.keyCount(); ++i) d.Keys.emplace_back(e.key(i));
  }
  // Element receives its views only here, after Keys has its final size.
  d.KeyViews.assign(d.Keys.begin(), d.Keys.end());
  d.Element.Kind = TTypeKind::tkEnumeration;
  // A flag's element is named after the bit enumeration (enumName), and a plain enumeration after
  // its own name.
  d.Element.Name = e.isFlag() ? d.ElementName : d.Name;
  d.Element.OrdSize = 4;
  // Ordinals are key positions, not Qt's values: three keys give MaxValue 2 whatever numbers the
  // keys carry.
  d.Element.MaxValue = static_cast<std::int64_t>(d.Keys.size()) - 1;
  d.Element.Identifiers = {d.KeyViews.data(), d.KeyViews.size()};
  // For a flag, Info is a set over the bit enumeration. For a plain enumeration it is a copy of
  // Element, whose identifier span still points into this descriptor.
  d.Info = e.isFlag() ? SetType(d.Name, &d.Element) : d.Element;
  return d;
}

// The classification of one property: its reflection kind, the rule for reading it, a declared
// type name that overrides Qt's, and optional type info.
struct TKind {
  TTypeKind Kind = TTypeKind::tkUnknown;
  TValueRule Rule = TValueRule::Plain;
  std::string_view TypeName;  // empty: Qt's own
  PTypeInfo Info = nullptr;
};

// Maps a QMetaType id to a kind. Any id not listed gives tkUnknown with the Plain rule and an
// empty name.
TKind KindOfType(int id) {
  using K = TTypeKind;
  using R = TValueRule;
  switch (id) {
    // A bool is presented as an enumeration with bool's type info, and the Bool rule turns it into
    // 0 or 1.
    case QMetaType::Bool: return {K::tkEnumeration, R::Bool, {}, TypeInfo<bool>()};
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
      return {K::tkInteger, R::Plain, {}, nullptr};
    // UInt joins the 64-bit group because its range exceeds that of a signed 32-bit integer.
    case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong:
      return {K::tkInt64, R::Plain, {}, nullptr};
    case QMetaType::Float: return {K::tkFloat, R::Plain, {}, TypeInfo<float>()};
    case QMetaType::Double: return {K::tkFloat, R::Plain, {}, TypeInfo<double>()};
    case QMetaType::QString: case QMetaType::QByteArray:
      return {K::tkUString, R::Plain, {}, nullptr};
    // Colours and cursors are reported as integers under their declared names; OrdinalOf converts
    // the Qt value.
    case QMetaType::QColor: return {K::tkInteger, R::Color, "TColor", nullptr};
    case QMetaType::QCursor: return {K::tkInteger, R::Cursor, "TCursor", nullptr};
    // Dates and times are floats; DateTimeOf turns them into day counts.
    case QMetaType::QDateTime: return {K::tkFloat, R::DateTime, "TDateTime", nullptr};
    case QMetaType::QDate: return {K::tkFloat, R::Date, "TDate", nullptr};
    case QMetaType::QTime: return {K::tkFloat, R::Time, "TTime", nullptr};
    // A font is a class; the reflector wraps the QFont value in its own reflected object.
    case QMetaType::QFont: return {K::tkClass, R::Font, "TFont", nullptr};
    case QMetaType::QVariant: return {K::tkVariant, R::Plain, {}, nullptr};
    default: return {};
  }
}

// Enumeration types are tested first, and flags are told apart within them. A pointer to a QObject
// becomes a class read by the Object rule. Any other type is classified by its id alone.
TKind KindOf(const QMetaProperty& p, TCache& cache) {
  if (p.isEnumType()) {
    const TEnumDescriptor& d = EnumDescriptor(p.enumerator(), cache);
    if (p.isFlagType()) return {TTypeKind::tkSet, TValueRule::Flags, d.QualifiedName, &d.Info};
    return {TTypeKind::tkEnumeration, TValueRule::Enum, d.QualifiedName, &d.Info};
  }
  if (p.metaType().flags().testFlag(QMetaType::PointerToQObject))
    return {TTypeKind::tkClass, TValueRule::Object, {}, nullptr};
  return KindOfType(p.metaType().id());
}

// propertyCount includes inherited properties, so every class in the chain is described. Each
// iteration pushes to all three vectors, keeping index i the same property in each.
std::unique_ptr<TClassInfo> Describe(const QMetaObject& meta, TCache& cache) {
  auto info = std::make_unique<TClassInfo>();
  for (int i = 0; i < meta.propertyCount(); ++i) {
    const QMetaProperty p = meta.property(i);
    const TKind k = KindOf(p, cache);
    TPropInfo prop;
    prop.Name = p.name();
    prop.Kind = k.Kind;
    // An empty override name means the declared type name comes from Qt.
    prop.TypeName = k.TypeName.empty() ? std::string_view(p.typeName()) : k.TypeName;
    prop.TypeInfo = k.Info;
    prop.Readable = p.isReadable();
    prop.Writable = p.isWritable();
    info->Props.push_back(prop);
    info->Meta.push_back(p);
    info->Rules.push_back(k.Rule);
  }
  return info;
}

// Qt's cursor shapes as the cursor table numbers them; others stay Qt's.
std::int32_t CursorNumber(Qt::CursorShape shape) {
  switch (shape) {
    case Qt::ArrowCursor: return -2;
    case Qt::UpArrowCursor: return -10;
    case Qt::CrossCursor: return -3;
    case Qt::WaitCursor: return -11;
    case Qt::IBeamCursor: return -4;
    case Qt::SizeVerCursor: return -7;
    case Qt::SizeHorCursor: return -9;
    case Qt::SizeBDiagCursor: return -6;
    case Qt::SizeFDiagCursor: return -8;
    case Qt::SizeAllCursor: return -22;
    case Qt::BlankCursor: return -1;
    case Qt::SplitVCursor: return -15;
    case Qt::SplitHCursor: return -14;
    case Qt::PointingHandCursor: return -21;
    case Qt::ForbiddenCursor: return -18;
    case Qt::WhatsThisCursor: return -20;
    case Qt::BusyCursor: return -19;
    // Three drag-related shapes share one number.
    case Qt::ClosedHandCursor: case Qt::DragMoveCursor: case Qt::DragLinkCursor: return -12;
    case Qt::DragCopyCursor: return -16;
    // Shapes without an entry keep Qt's own non-negative value.
    default: return static_cast<std::int32_t>(shape);
  }
}

// Returns the position of the first key with the given value. With keys A=0, B=4 and C=8, the
// value 8 gives 2. A value no key has is returned unchanged.
std::int32_t EnumOrdinal(const QMetaEnum& e, int value) {
  for (int i = 0; i < e.keyCount(); ++i)
    if (e.value(i) == value) return i;
  return value;
}

}  // namespace

const TClassInfo& ClassInfoOf(const QMetaObject& Meta) {
  TCache& cache = Cache();
  // The lock is held across Describe, so only one thread builds a record for a meta-object and the
  // enumeration map is never touched concurrently.
  std::lock_guard lock(cache.FLock);
  auto& slot = cache.Classes[&Meta];
  if (!slot) slot = Describe(Meta, cache);
  return *slot;
}

// The Flags rule falls to the default branch, which returns the raw bit mask from toInt.
std::int32_t OrdinalOf(const QMetaProperty& Prop, TValueRule Rule, const QVariant& Value) {
  switch (Rule) {
    case TValueRule::Bool: return Value.toBool() ? 1 : 0;
    case TValueRule::Enum: return EnumOrdinal(Prop.enumerator(), Value.toInt());
    case TValueRule::Color: {
      const QColor c = Value.value<QColor>();
      // Only red, green and blue are packed by RGB; alpha is dropped.
      return RGB(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
    }
    case TValueRule::Cursor: return CursorNumber(Value.value<QCursor>().shape());
    default: return Value.toInt();
  }
}

TDateTime DateTimeOf(const QVariant& Value) {
  // Day 0 is 30 December 1899; before it the time of day counts backwards.
  constexpr qint64 kJulianDayZero = 2415019;
  QDate date;
  QTime time;
  switch (Value.metaType().id()) {
    case QMetaType::QDate: date = Value.toDate(); break;
    case QMetaType::QTime: time = Value.toTime(); break;
    default: {
      // A date-time is converted to local time before it is split, so the day and fraction are
      // local.
      const QDateTime local = Value.toDateTime().toLocalTime();
      date = local.date();
      time = local.time();
    }
  }
  // A missing part counts as 0. Time alone gives 0.25 for 06:00, and a date alone has no fraction.
  const double days = date.isValid() ? double(date.toJulianDay() - kJulianDayZero) : 0.0;
  const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
  // 31 Dec 1899 12:00 gives 1 + 0.5 = 1.5. 29 Dec 1899 06:00 gives -1 - 0.25 = -1.25, so the
  // fraction moves away from zero on negative days.
  return TDateTime(days < 0 ? days - fraction : days + fraction);
}

// Signed small types become int32, unsigned ones uint32, and long types 64-bit. Date and time
// types become TDateTime. Everything else, strings included, goes through toString, which is empty
// for types QVariant cannot convert.
Variant VariantOf(const QVariant& Value) {
  switch (Value.metaType().id()) {
    case QMetaType::UnknownType: return Variant();
    case QMetaType::Bool: return Variant(Value.toBool());
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar:
      return Variant(std::int32_t(Value.toInt()));
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::UChar:
      return Variant(std::uint32_t(Value.toUInt()));
    case QMetaType::Long: case QMetaType::LongLong:
      return Variant(static_cast<long long>(Value.toLongLong()));
    case QMetaType::ULong: case QMetaType::ULongLong:
      return Variant(static_cast<unsigned long long>(Value.toULongLong()));
    case QMetaType::Float: return Variant(Value.toFloat());
    case QMetaType::Double: return Variant(Value.toDouble());
    case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
      return Variant(DateTimeOf(Value));
    default: return Variant(Value.toString().toStdString());
  }
}

}  // namespace quillmar::qt::detail
