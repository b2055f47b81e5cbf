// Quillmar runtime layer: the root of the object model.
//
// TObject gives every class of the model a run-time class name, which message
// type names show. Published-property information hangs off ClassInfo(): a
// class that publishes properties returns its table there, the others return
// null.
#pragma once

namespace quillmar {

class TClassInfo;  // published-property table; defined by the reflection layer

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual const char* ClassName() const noexcept { return "TObject"; }
  virtual const TClassInfo* ClassInfo() const noexcept { return nullptr; }
};

// Gives a class of the model its design name: QUILLMAR_CLASS_NAME(TStringList).
#define QUILLMAR_CLASS_NAME(Name) \
  const char* ClassName() const noexcept override { return #Name; }

}  // namespace quillmar
