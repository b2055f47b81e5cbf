// Quillmar runtime layer: the root of the object model.
//
// TObject gives every class of the model a run-time class name, which message
// type names show, and the same name without an object (StaticClassName,
// the declared type name of a property holding one). Published-property
// information hangs off ClassInfo(): a class that publishes properties
// returns its table there (quillmar/rtl/Published.h), the others return null.
#pragma once

#include <string_view>

namespace quillmar {

struct TClassInfo;  // published-property table (quillmar/rtl/Published.h)

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static constexpr std::string_view StaticClassName() noexcept { return "TObject"; }
  virtual const char* ClassName() const noexcept { return "TObject"; }
  virtual const TClassInfo* ClassInfo() const noexcept { return nullptr; }
};

// Gives a class of the model its design name: QUILLMAR_CLASS_NAME(TStringList).
#define QUILLMAR_CLASS_NAME(Name)                                             \
  static constexpr std::string_view StaticClassName() noexcept { return #Name; } \
  const char* ClassName() const noexcept override { return #Name; }

// In the class body of a class that publishes properties: its name and its
// published-property table, whose definition (QUILLMAR_PUBLISHED) is the
// business of quillmar/rtl/Published.h. Declaring it needs nothing more,
// so a header can declare a published class without that weight.
#define QUILLMAR_PUBLISHED_CLASS(Name)                              \
  QUILLMAR_CLASS_NAME(Name)                                         \
  static const ::quillmar::TClassInfo& StaticClassInfo() noexcept; \
  const ::quillmar::TClassInfo* ClassInfo() const noexcept override { return &StaticClassInfo(); }

}  // namespace quillmar
