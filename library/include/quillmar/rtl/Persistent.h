// Quillmar runtime layer: objects that can copy their settings from others.
#pragma once

#include <quillmar/rtl/Object.h>

namespace quillmar {

class TFiler;  // quillmar/rtl/Filer.h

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

 public:
  // Declares data that component streaming writes and reads beside the
  // published properties (see quillmar/rtl/Filer.h). Derived classes call
  // the base first. The default declares nothing.
  virtual void DefineProperties(TFiler& Filer);
};

}  // namespace quillmar
