// Makes the connections that the manager's and the logger's ConnectUsing...
// operations install, so both build them the same way.
#pragma once

#include <quillmar/QuillmarConnection.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace quillmar::detail {

std::unique_ptr<TQuillmarConnection> MakeCopyDataConnection(TQuillmarMessageFormat MsgFormat);
std::unique_ptr<TQuillmarConnection> MakeTcpConnection(std::string_view Host, std::uint16_t Port,
                                                       TQuillmarMessageFormat MsgFormat);

}  // namespace quillmar::detail
