/*
 * Holds one owned connection in FConnection and replaces it on each connect call.
 * ReleaseConnection runs first, then a new copy-data or TCP connection is built, given its message
 * format and stored. The shorter TCP overloads fill in the protocol's default port and then
 * "localhost". UseConnection takes a connection the caller has already built.
 */
#include <quillmar/QuillmarConnectionOwner.h>

#include <quillmar/QuillmarProtocol.h>
#include <quillmar/QuillmarTransports.h>

namespace quillmar {

TQuillmarConnectionOwner::TQuillmarConnectionOwner() noexcept = default;
TQuillmarConnectionOwner::~TQuillmarConnectionOwner() = default;

void TQuillmarConnectionOwner::ConnectUsingCopyData(TQuillmarMessageFormat MsgFormat) {
  ReleaseConnection();
  auto connection = MakeOwned<TQuillmarCopyDataConnection>();
  connection->SetMessageFormat(MsgFormat);
  // The message format is set while the new connection is still local, so it is in place before
  // FConnection holds it.
  FConnection = std::move(connection);
}

void TQuillmarConnectionOwner::ConnectUsingTcp(std::string_view Host, std::uint16_t Port,
                                               TQuillmarMessageFormat MsgFormat) {
  ReleaseConnection();
  auto connection = MakeOwned<TQuillmarTcpConnection>(Host, Port);
  connection->SetMessageFormat(MsgFormat);
  FConnection = std::move(connection);
}

void TQuillmarConnectionOwner::ConnectUsingTcp(std::string_view Host,
                                               TQuillmarMessageFormat MsgFormat) {
  ConnectUsingTcp(Host, protocol::kDefaultTcpPort, MsgFormat);
}

void TQuillmarConnectionOwner::ConnectUsingTcp(TQuillmarMessageFormat MsgFormat) {
  // Both parts default: the dispatcher on this machine at the protocol's default TCP port.
  ConnectUsingTcp("localhost", protocol::kDefaultTcpPort, MsgFormat);
}

// The previous connection is released before the caller's one is stored.
void TQuillmarConnectionOwner::UseConnection(TOwned<TQuillmarConnection> Connection) {
  ReleaseConnection();
  FConnection = std::move(Connection);
}

}  // namespace quillmar
