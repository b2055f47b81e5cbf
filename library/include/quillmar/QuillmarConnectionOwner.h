// QuillmarConnectionOwner: the ConnectUsing... operations of whatever holds
// a connection: the manager (the default connection of loggers that have
// none) and each logger (a connection of its own).
//
// Replacing a connection withdraws the registrations of the old one first,
// so they leave before the new connection exists. The owner says what having
// no connection means: a logger falls back to the manager's, the manager
// leaves such loggers without one (their sends give 0).
#pragma once

#include <quillmar/QuillmarConnection.h>
#include <quillmar/rtl/Owned.h>

#include <cstdint>
#include <string_view>

namespace quillmar {

class TQuillmarConnectionOwner {
 public:
  // The local dispatcher socket, or TCP (default host "localhost", default
  // port 3434).
  void ConnectUsingCopyData(TQuillmarMessageFormat MsgFormat = mfDefault);
  void ConnectUsingTcp(std::string_view Host, std::uint16_t Port,
                       TQuillmarMessageFormat MsgFormat = mfDefault);
  void ConnectUsingTcp(std::string_view Host, TQuillmarMessageFormat MsgFormat = mfDefault);
  void ConnectUsingTcp(TQuillmarMessageFormat MsgFormat = mfDefault);
  // A connection the caller made (another transport, a test double); owned
  // from now on. Null leaves the owner without one.
  void UseConnection(TOwned<TQuillmarConnection> Connection);

 protected:
  TQuillmarConnectionOwner() noexcept;
  ~TQuillmarConnectionOwner();
  TQuillmarConnectionOwner(const TQuillmarConnectionOwner&) = delete;
  TQuillmarConnectionOwner& operator=(const TQuillmarConnectionOwner&) = delete;

  // Null when there is none.
  TQuillmarConnection* OwnConnection() const noexcept { return FConnection.get(); }
  // Destroys the connection, which withdraws its registrations.
  void ReleaseConnection() noexcept { FConnection.reset(); }

 private:
  TOwned<TQuillmarConnection> FConnection;
};

}  // namespace quillmar
