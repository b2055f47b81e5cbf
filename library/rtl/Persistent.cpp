/*
 * Assign hands the copy to the source's AssignTo, so either class can accept the other. The base
 * AssignTo throws EConvertError naming both classes, and a null source throws at once.
 */
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Persistent.h>

#include <string>

namespace quillmar {

void TPersistent::Assign(const TPersistent* Source) {
  if (Source != nullptr) {
    Source->AssignTo(this);
    return;
  }
  throw EConvertError(std::string("Cannot assign a nil to a ") + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  throw EConvertError(std::string("Cannot assign a ") + ClassName() + " to a " +
                      (Dest != nullptr ? Dest->ClassName() : "nil"));
}

void TPersistent::DefineProperties(TFiler&) {}

}  // namespace quillmar
