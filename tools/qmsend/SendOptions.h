// qmsend: command-line options.
#pragma once

#include <quillmar/rtl/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar::qmsend {

struct TSendOptions {
  std::optional<std::string> Text;         // the positional arguments joined by blanks;
                                           // none: one message per line of standard input
  std::int32_t MsgType = 0;                // qmmInfo
  std::optional<std::string> Details;      // literal details text
  std::optional<std::string> DetailsFile;  // "-" reads standard input
  std::string Category;
  std::optional<TColor> Color;
  std::optional<TColor> FontColor;
  std::optional<std::string> Destination;
  bool UseTcp = false;
  std::string TcpHost;
  std::uint16_t TcpPort = 3434;
  bool Compress = false;
  std::optional<std::string> AppName;
  bool PrintPacket = false;
  bool Help = false;
  bool Version = false;
};

// Reads argv into Options; on a usage error returns false with the reason.
bool ParseSendOptions(int argc, char** argv, TSendOptions& Options, std::string& Error);

// A message type by name ("warning", "qmmWarning", any letter case; the
// syslog-like "debug" (note), "warn" and "err" too) or number.
// Dispatcher-control codes (90 to 99) and codes that are not message types
// are refused.
std::optional<std::int32_t> ParseMessageType(std::string_view Text);

// A colour name ("red", "clRed", "orange", "clWebOrange", "btnface"; any
// letter case), "#RRGGBB", or a TColor number (0x00BBGGRR; decimal, or
// hexadecimal after "$" or "0x"; negative values name system colours).
std::optional<TColor> ParseColor(std::string_view Text);

// "HOST", "HOST:PORT", "[IPv6]:PORT" or a bare IPv6 address.
bool ParseTcpTarget(std::string_view Text, std::string& Host, std::uint16_t& Port);

std::string SendUsage();

}  // namespace quillmar::qmsend
