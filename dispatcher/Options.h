// QMDispatcher: command-line options.
#pragma once

#include <quillmar/QuillmarProtocol.h>

#include "AddressFilter.h"
#include "ConsoleColors.h"

#include <cstdint>
#include <string>

#include "Limits.h"

namespace quillmar::dispatcher {

struct TDispatcherOptions {
  std::string SocketPath;  // empty: the per-user default
  std::string TcpAddress = "127.0.0.1";
  std::uint16_t TcpPort = protocol::kDefaultTcpPort;
  bool TcpPortGiven = false;  // a busy default port is not fatal
  bool Tcp = true;
  bool AllowRemoteFiles = false;  // File destinations from any TCP peer
  TAddressFilter AllowFrom;       // TCP peers beyond loopback that may link
  TDispatcherLimits Limits;
  TColorMode Color = TColorMode::cmAuto;  // of the viewer lines on standard output
  bool Help = false;
};

// Reads argv into Options; on a usage error returns false with the reason.
// Options take their value as the next argument or after "=".
bool ParseDispatcherOptions(int argc, char** argv, TDispatcherOptions& Options, std::string& Error);

// The --help text.
std::string DispatcherUsage();

}  // namespace quillmar::dispatcher
