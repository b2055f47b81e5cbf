// Quillmar runtime layer: objects that can copy their settings from others.
#pragma once

#include <quillmar/rtl/Object.h>

namespace quillmar {

class TPersistent : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TPersistent)

  // Copies Source's settings into this object. The default asks Source to
  // AssignTo this object, whose default raises EConvertError
  // "Cannot assign a <source class> to a <target class>" (a null Source shows
  // as "nil").
  virtual void Assign(const TPersistent* Source);

 protected:
  virtual void AssignTo(TPersistent* Dest) const;
};

}  // namespace quillmar
