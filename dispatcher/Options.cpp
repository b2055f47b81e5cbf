#include "Options.h"

#include <quillmar/rtl/Convert.h>

#include <string_view>

namespace quillmar::dispatcher {

namespace {

// Splits "--name=value" into name and value; HasValue tells whether "=" was there.
void SplitOption(std::string_view arg, std::string_view& name, std::string_view& value,
                 bool& hasValue) {
  const std::size_t eq = arg.find('=');
  hasValue = eq != std::string_view::npos;
  name = arg.substr(0, eq);
  value = hasValue ? arg.substr(eq + 1) : std::string_view{};
}

bool ParsePort(std::string_view text, std::uint16_t& port) {
  std::int32_t value = 0;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos ||
      !TryStrToInt(text, value) || value < 0 || value > 65535) {
    return false;
  }
  port = static_cast<std::uint16_t>(value);
  return true;
}

bool ApplyValueOption(std::string_view name, std::string_view value, TDispatcherOptions& o,
                      std::string& error) {
  if (name == "--socket") {
    if (value.empty()) return error = "--socket needs a path", false;
    o.SocketPath = value;
  } else if (name == "--tcp-address") {
    if (value.empty()) return error = "--tcp-address needs an address", false;
    o.TcpAddress = value;
  } else if (name == "--tcp-port") {
    if (!ParsePort(value, o.TcpPort)) {
      return error = "--tcp-port needs a number from 0 to 65535, not '" + std::string(value) + "'",
             false;
    }
    o.TcpPortGiven = true;
  } else if (name == "--color") {
    const auto mode = ParseColorMode(value);
    if (!mode) {
      return error = "--color needs auto, always or never, not '" + std::string(value) + "'",
             false;
    }
    o.Color = *mode;
  }
  return true;
}

}  // namespace

bool ParseDispatcherOptions(int argc, char** argv, TDispatcherOptions& Options,
                            std::string& Error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view name, value;
    bool hasValue = false;
    SplitOption(argv[i], name, value, hasValue);
    const bool takesValue = name == "--socket" || name == "--tcp-address" ||
                            name == "--tcp-port" || name == "--color";
    if (takesValue) {
      if (!hasValue) {
        if (i + 1 >= argc) return Error = std::string(name) + " needs a value", false;
        value = argv[++i];
      }
      if (!ApplyValueOption(name, value, Options, Error)) return false;
    } else if (hasValue) {
      return Error = std::string(name) + " takes no value", false;
    } else if (name == "--no-tcp") {
      Options.Tcp = false;
    } else if (name == "--allow-remote-files") {
      Options.AllowRemoteFiles = true;
    } else if (name == "--help" || name == "-h") {
      Options.Help = true;
    } else {
      return Error = "unknown option '" + std::string(argv[i]) + "'", false;
    }
  }
  return true;
}

std::string DispatcherUsage() {
  return "Usage: QMDispatcher [options]\n"
         "\n"
         "Receives Quillmar messages and delivers each to the destination its logger\n"
         "registered: the viewer (one line per message on standard output, details\n"
         "indented below) or a File destination (one JSON object per line, appended).\n"
         "A viewer line reads \"time app[pid] (thread) [category] Type: text\"; a\n"
         "scratch-pad write reads \"[scratch] line ID: text\".\n"
         "Other destination kinds are accepted and reported as not delivered on\n"
         "standard error. Stops on SIGTERM or SIGINT and removes its socket.\n"
         "\n"
         "Options:\n"
         "  --socket PATH         listen on PATH instead of the per-user socket\n"
         "                        ($QUILLMAR_DISPATCHER_SOCKET, else\n"
         "                        $XDG_RUNTIME_DIR/quillmar/dispatcher.sock, else\n"
         "                        /tmp/quillmar-<uid>/dispatcher.sock); its folder is\n"
         "                        created 0700 when missing and must be yours and\n"
         "                        not writable by group or others\n"
         "  --tcp-address ADDR    address of the TCP listener (default 127.0.0.1)\n"
         "  --tcp-port PORT       TCP port (default 3434; 0 picks a free port)\n"
         "  --no-tcp              listen on the local socket only\n"
         "  --allow-remote-files  honour File destinations registered by any TCP peer\n"
         "                        (by default only by this user's own programs)\n"
         "  --color WHEN          colour the viewer lines: auto (default: when standard\n"
         "                        output is a terminal, unless NO_COLOR is set or\n"
         "                        TERM=dumb), always or never\n"
         "  --help                show this text\n"
         "\n"
         "File destinations: the path must be absolute without \"..\"; a file name\n"
         "without an extension gets \".qlog.jsonl\"; missing folders are created.\n"
         "At start a line \"QMDispatcher: listening on <socket> and <address> port <N>\"\n"
         "goes to standard error.\n";
}

}  // namespace quillmar::dispatcher
