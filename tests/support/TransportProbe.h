// Opens the protected transport steps of a connection to tests, so that a
// transport can be driven without a logger: Send() does what the connection
// does for each message (CheckDispatcher, then TransmitMessage).
#pragma once

#include <quillmar/QuillmarTransports.h>

#include <cstdint>

namespace quillmar::test {

template <class TConnection>
class TransportProbe : public TConnection {
 public:
  using TConnection::TConnection;
  using TConnection::CheckDispatcher;
  using TConnection::TransmitMessage;

  std::int32_t Send(const TQuillmarMessage& Msg) {
    return this->CheckDispatcher() ? this->TransmitMessage(Msg) : 0;
  }
};

using LocalProbe = TransportProbe<TQuillmarCopyDataConnection>;
using TcpProbe = TransportProbe<TQuillmarTcpConnection>;

}  // namespace quillmar::test
