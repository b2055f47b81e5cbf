// How a Q_PROPERTY looks to the reflection interface: its kind, declared
// type name and descriptors, made once per QMetaObject and kept for the
// process, and the readers that turn a QVariant into the value of its kind.
#pragma once

#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Reflection.h>

#include <QMetaObject>
#include <QMetaProperty>
#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

namespace quillmar::qt::detail {

// Where a property's value comes from beyond its kind.
enum class TValueRule : std::uint8_t {
  Plain, Bool, Enum, Flags, Color, Cursor, DateTime, Date, Time, Font, Object
};

struct TClassInfo {
  std::vector<TPropInfo> Props;      // in Qt's order, base classes first
  std::vector<QMetaProperty> Meta;   // the Qt property of each
  std::vector<TValueRule> Rules;
};

// Thread-safe; the record lives as long as the process.
const TClassInfo& ClassInfoOf(const QMetaObject& Meta);

// The ordinal of a value of an enumeration, set, bool, colour or cursor
// property, as the rule of its property reads it.
std::int32_t OrdinalOf(const QMetaProperty& Prop, TValueRule Rule, const QVariant& Value);
// TDateTime of a date, time or date-time (local time).
TDateTime DateTimeOf(const QVariant& Value);
Variant VariantOf(const QVariant& Value);

}  // namespace quillmar::qt::detail
