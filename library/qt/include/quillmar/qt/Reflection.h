// QuillmarQt: any QObject as the object sends see it.
//
// Reflect(object) gives the reflected view the logger's object, property
// and component sends take; nothing has to be declared for a class:
//
//   Quillmar->Send("Dialog", quillmar::qt::Reflect(dialog));
//
// What a QObject shows:
//   class name        QMetaObject::className()
//   properties        its Q_PROPERTYs, base classes' first, readable and
//                     writable as declared, with Qt's type name (an enum's
//                     or flag's qualified name: "Qt::Alignment")
//   component name    objectName()
//   owner, owned      parent() and children()
//   control tree      a widget's parentWidget() (none for a window) and its
//                     child widgets that are not windows
//
// Property kinds, by the property's type:
//   bool                          enumeration (False, True)
//   a registered enum (Q_ENUM)    enumeration; the ordinal is the value's
//                                 place among the enum's keys
//   a registered flag (Q_FLAG)    set; element i is bit i, named by the key
//                                 of that single bit ("bit<i>" when none)
//   int, short, char and their    integer
//   unsigned forms below 32 bits
//   unsigned int, (unsigned)      64-bit integer
//   long, long long
//   float, double                 floating point
//   QString, QByteArray           string (UTF-8)
//   QColor                        integer of declared type TColor
//   QCursor                       integer of declared type TCursor (the
//                                 cursor table's numbers: Qt::IBeamCursor is
//                                 crIBeam, -4)
//   QDateTime, QDate, QTime       floating point of declared type TDateTime,
//                                 TDate, TTime (local time)
//   QFont                         class (a font, with its summary)
//   QObject* and subclasses       class (the object referred to)
//   QVariant                      variant
//   anything else                 unknown ("<<Not Implemented Yet>>")
//
// Read objects on the thread they belong to. Class descriptions are made
// once per QMetaObject and kept for the process.
#pragma once

#include <quillmar/rtl/Reflection.h>

class QFont;
class QObject;

namespace quillmar::qt {

// The view of Object (null gives a null view). Object must outlive it.
TReflected Reflect(const QObject* Object);

// The view of a copy of Font, kept alive by the view itself.
TReflected Reflect(const QFont& Font);

}  // namespace quillmar::qt
