/*
 * Builds a copy-data or TCP connection and sets its message format before handing ownership back,
 * so each caller gets a connection already set to the chosen format.
 */
#include "ConnectionFactory.h"

#include <quillmar/QuillmarTransports.h>

namespace quillmar::detail {

std::unique_ptr<TQuillmarConnection> MakeCopyDataConnection(TQuillmarMessageFormat MsgFormat) {
  auto connection = std::make_unique<TQuillmarCopyDataConnection>();
  connection->SetMessageFormat(MsgFormat);
  return connection;
}

std::unique_ptr<TQuillmarConnection> MakeTcpConnection(std::string_view Host, std::uint16_t Port,
                                                       TQuillmarMessageFormat MsgFormat) {
  auto connection = std::make_unique<TQuillmarTcpConnection>(Host, Port);
  connection->SetMessageFormat(MsgFormat);
  return connection;
}

}  // namespace quillmar::detail
