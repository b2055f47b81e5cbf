/*
 * Copies the manager's process id, application name and computer name into a message, then the
 * sender's category.
 */
#include "MessageStamp.h"

#include <quillmar/QuillmarManager.h>

namespace quillmar::detail {

void StampOrigin(TQuillmarMessage& Msg, std::string_view Category) {
  const TQuillmarManager& manager = Manager();
  Msg.SetProcessID(manager.ProcessID());
  Msg.SetAppName(manager.AppName());
  Msg.SetComputerName(manager.ComputerName());
  Msg.SetCategory(Category);
}

}  // namespace quillmar::detail
