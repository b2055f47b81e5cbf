// Where a record comes from, written in one place for every record the
// library sends: messages and the dispatcher's bookkeeping records alike.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <string_view>

namespace quillmar::detail {

// The process's identity (process id, application and computer names, from
// the manager) and the sender's category. Bookkeeping records carry no more.
void StampOrigin(TQuillmarMessage& Msg, std::string_view Category);

}  // namespace quillmar::detail
