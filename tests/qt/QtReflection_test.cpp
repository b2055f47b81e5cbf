// Any QObject through the reflection interface: its class, Q_PROPERTYs by
// kind, and the component and control trees.
#include <quillmar/qt/Reflection.h>
#include <quillmar/rtl/Colors.h>

#include <QCursor>
#include <QDate>
#include <QDialog>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

namespace reflection_test {

// QObject with one Q_PROPERTY of each type the reflection maps. Its field defaults are the values
// the tests read back.
class Sample : public QObject {
  Q_OBJECT
 public:
  // The enum values are not consecutive, so names must come from Qt's keys, not from their
  // positions.
  enum Mode { Off = 0, Slow = 5, Fast = 9 };
  Q_ENUM(Mode)
  enum Option { Bold = 1, Wide = 4, BoldWide = 5 };
  Q_DECLARE_FLAGS(Options, Option)
  Q_FLAG(Options)

 private:
  // Q_PROPERTY declarations are read by moc wherever they appear; access specifiers don't hide
  // them.
  Q_PROPERTY(int Count MEMBER FCount)
  Q_PROPERTY(bool Active MEMBER FActive)
  Q_PROPERTY(Mode Speed MEMBER FSpeed)
  Q_PROPERTY(Options Style READ Style WRITE SetStyle)
  Q_PROPERTY(double Ratio MEMBER FRatio)
  Q_PROPERTY(qint64 Big MEMBER FBig)
  Q_PROPERTY(QString Title MEMBER FTitle)
  Q_PROPERTY(QColor Color MEMBER FColor)
  Q_PROPERTY(QCursor Pointer MEMBER FPointer)
  Q_PROPERTY(QDate Day MEMBER FDay)
  Q_PROPERTY(QFont Font MEMBER FFont)
  Q_PROPERTY(QObject* Buddy MEMBER FBuddy)
  Q_PROPERTY(QVariant Extra MEMBER FExtra)
  Q_PROPERTY(QPoint Where MEMBER FWhere)
  Q_PROPERTY(int Fixed READ Fixed CONSTANT)

 public:
  // Fixed has a READ accessor and no WRITE, so its property is the only one that isn't writable.
  int Fixed() const { return 7; }
  Options Style() const { return FStyle; }
  void SetStyle(Options Value) { FStyle = Value; }
  int FCount = -12;
  bool FActive = true;
  Mode FSpeed = Fast;
  Options FStyle = Options(Bold) | Wide;
  double FRatio = 2.5;
  // 2^40 doesn't fit in 32 bits, so this property has to be read as Int64.
  qint64 FBig = 1LL << 40;
  QString FTitle = QString::fromUtf8("Gr\u00FC\u00DFe");
  QColor FColor = QColor(255, 0, 0);
  QCursor FPointer = QCursor(Qt::IBeamCursor);
  QDate FDay = QDate(2000, 1, 2);
  QFont FFont = QFont("Tahoma", 8);
  QObject* FBuddy = nullptr;
  QVariant FExtra = QVariant(42);
  QPoint FWhere;
};

}  // namespace reflection_test

namespace quillmar::qt {
namespace {

using reflection_test::Sample;

// Throws instead of returning null, so a missing property fails with its name rather than crashing
// on a null dereference.
const TPropInfo& Prop(const TReflected& r, std::string_view Name) {
  const TPropInfo* p = r.FindProperty(Name);
  if (p == nullptr) throw std::runtime_error("no property " + std::string(Name));
  return *p;
}

TEST(QtReflection, PropertiesHaveTheirKindsAndDeclaredTypes) {
  Sample s;
  const TReflected r = Reflect(&s);
  EXPECT_EQ(r.ClassName(), "reflection_test::Sample");
  ASSERT_TRUE(r.HasTypeInfo());
  // QObject's own property comes first.
  EXPECT_EQ(r.Property(0).Name, "objectName");
  struct Case {
    const char* Name;
    TTypeKind Kind;
    const char* TypeName;
  };
  // Qt types are mapped to the kinds listed here. bool becomes an enumeration, QColor and QCursor
  // become integers named TColor and TCursor, and QDate becomes a float named TDate. QFont is a
  // class named TFont, qint64 keeps Qt's name qlonglong, and QPoint has no kind (tkUnknown).
  const Case kCases[] = {
      {"Count", TTypeKind::tkInteger, "int"},      {"Active", TTypeKind::tkEnumeration, "bool"},
      {"Speed", TTypeKind::tkEnumeration, "reflection_test::Sample::Mode"},
      {"Style", TTypeKind::tkSet, "reflection_test::Sample::Options"},
      {"Ratio", TTypeKind::tkFloat, "double"},     {"Big", TTypeKind::tkInt64, "qlonglong"},
      {"Title", TTypeKind::tkUString, "QString"},  {"Color", TTypeKind::tkInteger, "TColor"},
      {"Pointer", TTypeKind::tkInteger, "TCursor"}, {"Day", TTypeKind::tkFloat, "TDate"},
      {"Font", TTypeKind::tkClass, "TFont"},       {"Buddy", TTypeKind::tkClass, "QObject*"},
      {"Extra", TTypeKind::tkVariant, "QVariant"}, {"Where", TTypeKind::tkUnknown, "QPoint"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const TPropInfo& p = Prop(r, c.Name);
    EXPECT_EQ(p.Kind, c.Kind);
    EXPECT_EQ(p.TypeName, c.TypeName);
    EXPECT_TRUE(p.Readable);
    EXPECT_TRUE(p.Writable);
  }
  // Looking up "fixed" finds Fixed because names match without regard to case.
  EXPECT_FALSE(Prop(r, "fixed").Writable);  // found without regard to case
}

TEST(QtReflection, ValuesReadThroughTheReaderOfTheirKind) {
  Sample s;
  QObject buddy;
  buddy.setObjectName("Pal");
  s.FBuddy = &buddy;
  const TReflected r = Reflect(&s);
  // All reads go through the reflector held by the TReflected, passing the object and the property
  // info.
  const IReflector& x = *r.Reflector;
  EXPECT_EQ(x.GetOrdProp(&s, Prop(r, "Count")), -12);
  EXPECT_EQ(GetEnumName(Prop(r, "Active").TypeInfo, x.GetOrdProp(&s, Prop(r, "Active"))), "True");
  EXPECT_EQ(GetEnumName(Prop(r, "Speed").TypeInfo, x.GetOrdProp(&s, Prop(r, "Speed"))), "Fast");
  // Bits 0 and 2 are set; the element names come from the single-bit keys.
  const TPropInfo& style = Prop(r, "Style");
  // Bold (1) | Wide (4) = 5 = 0b101, so the set's ordinal has bits 0 and 2 set.
  EXPECT_EQ(x.GetOrdProp(&s, style), 0b101);
  // Element 2 stands for bit value 1 << 2 = 4, which is the key Wide. Bit 1 has no single-bit key,
  // so it gets the made-up name "bit1".
  EXPECT_EQ(GetEnumName(style.TypeInfo->CompType, 2), "Wide");
  EXPECT_EQ(GetEnumName(style.TypeInfo->CompType, 1), "bit1");
  EXPECT_DOUBLE_EQ(double(x.GetFloatProp(&s, Prop(r, "Ratio"))), 2.5);
  EXPECT_EQ(x.GetInt64Prop(&s, Prop(r, "Big")), 1LL << 40);
  EXPECT_EQ(x.GetStrProp(&s, Prop(r, "Title")), "Gr\u00FC\u00DFe");
  EXPECT_EQ(x.GetOrdProp(&s, Prop(r, "Color")), clRed);
  // An I-beam cursor reads as the integer -4.
  EXPECT_EQ(x.GetOrdProp(&s, Prop(r, "Pointer")), -4);  // crIBeam
  // The date reads as a float day count, 36527.0 for the date set in Sample.
  EXPECT_DOUBLE_EQ(double(x.GetFloatProp(&s, Prop(r, "Day"))), 36527.0);
  EXPECT_EQ(VarToStr(x.GetVariantProp(&s, Prop(r, "Extra"))), "42");

  const TReflected font = x.GetObjectProp(&s, Prop(r, "Font"));
  TFontSummary summary;
  // A QFont property comes back as an object with its own reflector, which fills a font summary.
  ASSERT_TRUE(font && font.Reflector->FontSummary(font.Object, summary));
  EXPECT_EQ(summary.Name, "Tahoma");
  EXPECT_EQ(summary.Size, 8);
  EXPECT_FALSE(summary.Bold);

  const TReflected pal = x.GetObjectProp(&s, Prop(r, "Buddy"));
  ASSERT_TRUE(pal);
  EXPECT_EQ(pal.Reflector->ComponentName(pal.Object), "Pal");
  s.FBuddy = nullptr;
  // A null QObject* property reflects to an empty TReflected, which tests false.
  EXPECT_FALSE(x.GetObjectProp(&s, Prop(r, "Buddy")));
}

TEST(QtReflection, ObjectsAreComponentsAndWidgetsFormTheControlTree) {
  QWidget form;
  form.setObjectName("MainForm");
  auto* ok = new QPushButton("OK", &form);
  ok->setObjectName("OkButton");
  auto* about = new QDialog(&form);  // a window of its own: owned, not a control
  about->setObjectName("About");

  const TReflected f = Reflect(&form);
  const IReflector& x = *f.Reflector;
  EXPECT_TRUE(x.IsComponent(&form));
  EXPECT_TRUE(x.IsControl(&form));
  EXPECT_EQ(x.ComponentName(&form), "MainForm");
  // Components are all QObject children in creation order: the button, then the dialog.
  ASSERT_EQ(x.ComponentCount(&form), 2);
  EXPECT_EQ(x.ComponentName(x.Component(&form, 0).Object), "OkButton");
  EXPECT_EQ(x.ComponentName(x.Component(&form, 1).Object), "About");
  // Controls are only the child widgets that aren't windows, so the dialog is left out and the
  // count is 1.
  ASSERT_EQ(x.ControlCount(&form), 1);
  EXPECT_TRUE(x.Control(&form, 0).SameObject(Reflect(ok)));
  EXPECT_TRUE(x.Parent(ok).SameObject(f));
  // The dialog has the form as owner but no control parent.
  EXPECT_FALSE(x.Parent(about));
  EXPECT_TRUE(x.Owner(about).SameObject(f));
  // A top-level widget has neither owner nor parent.
  EXPECT_FALSE(x.Owner(&form));

  QObject plain;
  // A plain QObject is not a control, and asking for its controls gives 0 rather than failing.
  EXPECT_FALSE(x.IsControl(&plain));
  EXPECT_EQ(x.ControlCount(&plain), 0);
}

}  // namespace
}  // namespace quillmar::qt

#include "QtReflection_test.moc"
