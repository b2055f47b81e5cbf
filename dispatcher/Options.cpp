/*
 * Reads the command line into TDispatcherOptions. Each argument is split at its first "="; options
 * that take a value get it from after "=" or from the next argument, flags refuse a value, and
 * anything else stops parsing with a message in Error. Count and size options share one table of
 * names, suffix permission and ranges, and are then stored by name into the limits. The other
 * valued options are handled one by one. Only after every argument is read is the buffered limit
 * checked against the payload limit.
 */
#include "Options.h"

#include <quillmar/rtl/Convert.h>

#include <string_view>

namespace quillmar::dispatcher {

namespace {

// Splits "--name=value" into name and value; HasValue tells whether "=" was there.
void SplitOption(std::string_view arg, std::string_view& name, std::string_view& value,
                 bool& hasValue) {
  // Only the first "=" splits, so "--socket=/a=b" gives the value "/a=b". Without "=", name is the
  // whole argument.
  const std::size_t eq = arg.find('=');
  hasValue = eq != std::string_view::npos;
  name = arg.substr(0, eq);
  value = hasValue ? arg.substr(eq + 1) : std::string_view{};
}

bool ParsePort(std::string_view text, std::uint16_t& port) {
  std::int32_t value = 0;
  // The digit check comes first, so signs, spaces and empty text are refused before conversion.
  // The usage text gives 0 as the request for a free port.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos ||
      !TryStrToInt(text, value) || value < 0 || value > 65535) {
    return false;
  }
  // Port is written only on success, so a refused value leaves the earlier port in place.
  port = static_cast<std::uint16_t>(value);
  return true;
}

// A count, or a size with an optional K, M or G (binary) suffix when Scaled.
bool ParseAmount(std::string_view text, bool scaled, std::size_t& out) {
  // Only upper-case K, M and G count as suffixes. "16m" and, when not Scaled, "16K" fail the digit
  // check below.
  std::size_t unit = 1;
  if (scaled && !text.empty()) {
    const std::string_view units = "KMG";
    if (const std::size_t at = units.find(text.back()); at != std::string_view::npos) {
      // K at index 0 gives 1<<10 = 1024, M gives 1<<20 and G gives 1<<30. For example, "16M" reads
      // as 16 * 1048576 = 16777216.
      unit = std::size_t{1} << (10 * (at + 1));
      text.remove_suffix(1);
    }
  }
  // At most nine digits keep the product in range with a 64-bit size_t: 999999999 G is about
  // 1.07e18. A bare "K" leaves empty text and is refused.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  std::size_t value = 0;
  for (const char c : text) value = value * 10 + static_cast<std::size_t>(c - '0');
  out = value * unit;
  return true;
}

struct TAmountOption {
  const char* Name;
  bool Scaled;     // takes a K, M or G suffix
  std::size_t Min;
  std::size_t Max;
};

// Min and Max are checked after scaling. A Min of 0 is allowed where the usage text gives 0 a
// meaning (never time out, no TCP links), and Scaled marks the sizes that take suffixes.
constexpr TAmountOption kAmountOptions[] = {
    {"--max-local-links", false, 1, 100000},
    {"--max-tcp-links", false, 0, 100000},
    {"--idle-timeout", false, 0, 86400},
    {"--frame-timeout", false, 0, 86400},
    {"--max-payload", true, 1024, static_cast<std::size_t>(protocol::kMaxPayload)},
    {"--max-buffered", true, 1024, std::size_t{1} << 34},
    {"--max-registrations", false, 1, 10000000},
    {"--viewer-backlog", false, 1, 100000000},
    {"--viewer-backlog-bytes", true, 1024, std::size_t{1} << 36},
    {"--max-viewers", false, 1, 10000},
};

// Names must match exactly, so "--max-payload" is found but a prefix such as "--max-pay" is not.
const TAmountOption* FindAmountOption(std::string_view name) {
  for (const TAmountOption& o : kAmountOptions) {
    if (name == o.Name) return &o;
  }
  return nullptr;
}

// Each name here must match a table entry. A table name missing here would parse and check its
// value, then store nothing.
void StoreAmount(std::string_view name, std::size_t value, TDispatcherLimits& l) {
  if (name == "--max-local-links") l.MaxLocalLinks = value;
  if (name == "--max-tcp-links") l.MaxTcpLinks = value;
  if (name == "--idle-timeout") l.IdleTimeout = std::chrono::seconds(value);
  if (name == "--frame-timeout") l.FrameTimeout = std::chrono::seconds(value);
  if (name == "--max-payload") l.MaxPayload = value;
  if (name == "--max-buffered") l.MaxBufferedFrames = value;
  if (name == "--max-registrations") l.MaxRegistrationsPerLink = value;
  if (name == "--viewer-backlog") l.ViewerBacklog = value;
  if (name == "--viewer-backlog-bytes") l.ViewerBacklogBytes = value;
  if (name == "--max-viewers") l.MaxViewers = value;
}

bool ApplyAmountOption(const TAmountOption& option, std::string_view value, TDispatcherLimits& l,
                       std::string& error) {
  std::size_t amount = 0;
  // The range check applies to the scaled value: "--max-payload 1K" gives 1024 and passes, while
  // "1000" is below 1024 and is refused.
  if (!ParseAmount(value, option.Scaled, amount) || amount < option.Min || amount > option.Max) {
    error = std::string(option.Name) + " needs a number from " + std::to_string(option.Min) +
            " to " + std::to_string(option.Max) + (option.Scaled ? " (K, M, G allowed)" : "") +
            ", not '" + std::string(value) + "'";
    return false;
  }
  StoreAmount(option.Name, amount, l);
  return true;
}

bool ApplyValueOption(std::string_view name, std::string_view value, TDispatcherOptions& o,
                      std::string& error) {
  // Table options are tried first; the named options below are handled only when the table has no
  // match.
  if (const TAmountOption* amount = FindAmountOption(name)) {
    return ApplyAmountOption(*amount, value, o.Limits, error);
  }
  if (name == "--socket") {
    // The comma expression sets Error and returns false in one statement, a pattern that recurs
    // below.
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
    // Marks the port as chosen by the user, so a busy port is treated differently from the
    // default, as the header notes.
    o.TcpPortGiven = true;
  } else if (name == "--allow-from") {
    // The filter fills Error itself, and its result is the result of this option.
    return o.AllowFrom.Parse(value, error);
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
  // Index 0 is the program name.
  for (int i = 1; i < argc; ++i) {
    std::string_view name, value;
    bool hasValue = false;
    SplitOption(argv[i], name, value, hasValue);
    // This list must name the same options that ApplyValueOption handles, or a valued option would
    // be taken for an unknown flag.
    const bool takesValue = name == "--socket" || name == "--tcp-address" ||
                            name == "--tcp-port" || name == "--color" || name == "--allow-from" ||
                            FindAmountOption(name) != nullptr;
    if (takesValue) {
      if (!hasValue) {
        if (i + 1 >= argc) return Error = std::string(name) + " needs a value", false;
        // The next argument is taken as the value whatever it looks like: "--socket --no-tcp" sets
        // the socket path to "--no-tcp".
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
      // The message quotes the whole argument, including any "=value".
      return Error = "unknown option '" + std::string(argv[i]) + "'", false;
    }
  }
  // Checked after the loop, so the two options may come in any order. For example, --max-payload
  // 32M with --max-buffered 16M is refused, because one complete frame could never be buffered.
  if (Options.Limits.MaxBufferedFrames < Options.Limits.MaxPayload) {
    return Error = "--max-buffered must be at least --max-payload", false;
  }
  return true;
}

// The text documents the command line and is printed by the caller for --help.
std::string DispatcherUsage() {
  return "Usage: QMDispatcher [options]\n"
         "\n"
         "Receives Quillmar messages and delivers each to the destination its logger\n"
         "registered: the viewer (one line per message on standard output, details\n"
         "indented below, and the stream QMViewer subscribes to on the local socket)\n"
         "or a File destination (one JSON object per line, appended).\n"
         "A viewer line reads \"time app[pid] (thread) [category] Type: text\"; a\n"
         "scratch-pad write reads \"[scratch] line ID: text\".\n"
         "An Alias destination takes the destination string its name has in the\n"
         "[aliases] section of the configuration file.\n"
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
         "  --allow-from LIST     TCP peers beyond loopback that may link: addresses\n"
         "                        or networks (192.0.2.0/24, 2001:db8::/32), separated\n"
         "                        by commas; others are closed at once. The protocol\n"
         "                        has no authentication: list only trusted networks\n"
         "  --allow-remote-files  honour File destinations registered by any TCP peer\n"
         "                        (by default only by this user's own programs)\n"
         "  --color WHEN          colour the viewer lines: auto (default: when standard\n"
         "                        output is a terminal, unless NO_COLOR is set or\n"
         "                        TERM=dumb), always or never\n"
         "\n"
         "Limits (each keeps one client from starving the others):\n"
         "  --max-local-links N   links on the local socket (default 256)\n"
         "  --max-tcp-links N     links on TCP (default 256); the local socket keeps\n"
         "                        its own room when TCP is full\n"
         "  --idle-timeout SECS   close a link silent this long (default 300; 0: never)\n"
         "  --frame-timeout SECS  close a link whose frame is still incomplete after\n"
         "                        this long (default 30; 0: never)\n"
         "  --max-payload SIZE    largest frame, and largest inflated message\n"
         "                        (default 16M, at most 64M)\n"
         "  --max-buffered SIZE   incomplete frames of all links together (default\n"
         "                        64M); past it the link holding the oldest one ends\n"
         "  --max-registrations N destinations one link may register (default 1000);\n"
         "                        registrations end with the link that made them\n"
         "  --viewer-backlog N    messages kept for viewers (default 100000): a viewer\n"
         "                        that subscribes gets them first, and one that reads\n"
         "                        slowly may fall this far behind before it is told\n"
         "                        how many it missed\n"
         "  --viewer-backlog-bytes SIZE  their size in all (default 256M)\n"
         "  --max-viewers N       viewers subscribed at once (default 32)\n"
         "  --config FILE         read options and aliases from FILE instead of\n"
         "                        /etc/quillmar/dispatcher.conf and\n"
         "                        ~/.config/quillmar/dispatcher.conf (see\n"
         "                        docs/dispatcher-config.md); options given here win\n"
         "  --help                show this text\n"
         "\n"
         "File destinations: the path must be absolute without \"..\", or start with\n"
         "$(Logs) ($XDG_STATE_HOME/quillmar/logs, else ~/.local/state/quillmar/logs);\n"
         "a file name without an extension gets \".qlog.jsonl\"; missing folders are\n"
         "created. MaxSize (KB), MaxParts, LogByDate, LogByDateFormat and Compressed\n"
         "apply as docs/file-format.md tells.\n"
         "At start a line \"QMDispatcher: listening on <socket> and <address> port <N>\"\n"
         "goes to standard error.\n";
}

}  // namespace quillmar::dispatcher
