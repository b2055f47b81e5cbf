/*
 * Turns qmsend's command line into TSendOptions. ParseSendOptions walks argv, rewrites short
 * options into their long form, and takes a value either after "=" or from the next argument.
 * Flags go to ApplyFlag and options with values go to ApplyValue. Arguments that are not options
 * are joined into the message text. ApplyValue uses the exported ParseMessageType, ParseColor and
 * ParseTcpTarget. The first error stops parsing: the call returns false and describes the error in
 * the error string. SendUsage holds the help text.
 */
#include "SendOptions.h"

#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Convert.h>

#include <array>
#include <cctype>
#include <utility>

namespace quillmar::qmsend {

namespace {

struct TTypeName {
  std::string_view Name;
  std::int32_t Code;
};

// Lookup is a linear scan of lower-case names, with syslog-style aliases (debug, warn, err) beside
// the full names. The count 18 must match the entries: any extra slots would hold an empty name
// with code 0.
constexpr std::array<TTypeName, 18> kTypeNames{{
    {"info", qmmInfo},
    {"debug", qmmNote},
    {"warn", qmmWarning},
    {"err", qmmError},
    {"warning", qmmWarning},
    {"error", qmmError},
    {"checkpoint", qmmCheckPoint},
    {"note", qmmNote},
    {"entermethod", qmmEnterMethod},
    {"exitmethod", qmmExitMethod},
    {"separator", qmmSeparator},
    {"clear", qmmClear},
    {"scratchpad", qmmScratchPad},
    {"reminder", qmmReminder},
    {"exception", qmmException},
    {"resetseparator", qmmResetSeparator},
    {"exitmethodcollapse", qmmExitMethodCollapse},
    {"timing", qmmTiming},
}};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ParsePort(std::string_view text, std::uint16_t& port) {
  std::int32_t value = 0;
  // The digit check rejects signs, blanks and prefixes before TryStrToInt sees the text. The range
  // then limits it to 1 to 65535, so "0" and "70000" fail.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos ||
      !TryStrToInt(text, value) || value < 1 || value > 65535) {
    return false;
  }
  port = static_cast<std::uint16_t>(value);
  return true;
}

// Options that take a value, and where the value goes.
bool ApplyValue(std::string_view name, std::string_view value, TSendOptions& o,
                std::string& error) {
  // Stores the reason and yields false, so each failing branch is a single return.
  auto fail = [&](std::string why) { return error = std::move(why), false; };
  if (name == "--type") {
    const auto type = ParseMessageType(value);
    if (!type) return fail("unknown message type '" + std::string(value) + "'");
    o.MsgType = *type;
  } else if (name == "--details") {
    // A details value of "-" means standard input, so it is routed to DetailsFile rather than
    // taken as literal text.
    if (value == "-")
      o.DetailsFile = "-";
    else
      o.Details = value;
  } else if (name == "--details-file") {
    o.DetailsFile = value;
  } else if (name == "--category") {
    o.Category = value;
  } else if (name == "--color" || name == "--font-color") {
    const auto color = ParseColor(value);
    if (!color) {
      return fail("not a colour: '" + std::string(value) +
                  "' (use a name such as red or clWebOrange, #RRGGBB or a number)");
    }
    (name == "--color" ? o.Color : o.FontColor) = *color;
  } else if (name == "--destination") {
    o.Destination = value;
  } else if (name == "--tcp") {
    o.UseTcp = true;
    // UseTcp is set before the target is checked, but a bad target fails the whole parse anyway.
    if (!ParseTcpTarget(value, o.TcpHost, o.TcpPort))
      return fail("not a HOST[:PORT]: '" + std::string(value) + "'");
  } else if (name == "--app-name") {
    o.AppName = value;
  } else {
    return fail("unknown option '" + std::string(name) + "'");
  }
  return true;
}

bool ApplyFlag(std::string_view name, TSendOptions& o) {
  if (name == "--compress")
    o.Compress = true;
  else if (name == "--print-packet")
    o.PrintPacket = true;
  else if (name == "--help")
    o.Help = true;
  else if (name == "--version")
    o.Version = true;
  else
    return false;
  return true;
}

void AppendWord(std::optional<std::string>& text, std::string_view word) {
  // The first word starts the text, even if it is empty. Each later word is added after a single
  // blank, so "a" and "b" give "a b".
  if (!text) {
    text.emplace(word);
  } else {
    *text += ' ';
    *text += word;
  }
}

// The long name of a short option, as logger(1) spells the ones it shares:
// -p priority (our type), -t tag (our application name), -n server.
std::string_view LongName(char letter) {
  switch (letter) {
    case 'p':
      return "--type";
    case 't':
      return "--app-name";
    case 'n':
      return "--tcp";
    case 'c':
      return "--category";
    case 'd':
      return "--details";
    case 'h':
      return "--help";
    case 'V':
      return "--version";
    default:
      return {};
  }
}

// "-pwarning" and "-p warning" both mean "--type=warning".
bool ExpandShortOption(std::string_view arg, std::string& expanded, std::string& error) {
  // Only the character after the dash is looked up. The rest of the argument, if any, becomes its
  // value: "-pwarning" becomes "--type=warning", and "-p" alone becomes "--type", which then takes
  // the next argument.
  const std::string_view name = LongName(arg[1]);
  if (name.empty()) return error = "unknown option '" + std::string(arg) + "'", false;
  expanded = name;
  if (arg.size() > 2) {
    expanded += '=';
    expanded += arg.substr(2);
  }
  return true;
}

}  // namespace

std::optional<std::int32_t> ParseMessageType(std::string_view Text) {
  // Names match in any letter case with an optional "qmm" prefix, so "QMMWarning" finds "warning".
  std::string name = Lower(Text);
  if (name.rfind("qmm", 0) == 0) name.erase(0, 3);
  for (const TTypeName& t : kTypeNames) {
    if (t.Name == name) return t.Code;
  }
  std::int32_t code = 0;
  // If no name matches, the original text must be a known type number outside the reserved 90 to
  // 99. For example, "24" is accepted only if IsMessageTypeCode(24) holds.
  if (!TryStrToInt(Text, code) || !IsMessageTypeCode(code) || (code >= 90 && code <= 99)) {
    return std::nullopt;
  }
  return code;
}

std::optional<TColor> ParseColor(std::string_view Text) {
  TColor named{};
  // The text is tried as given, then after "cl", then after "clWeb". An empty text skips the names
  // entirely.
  for (const std::string_view prefix : {"", "cl", "clWeb"}) {
    if (!Text.empty() && IdentToColor(std::string(prefix) + std::string(Text), named)) return named;
  }
  // A '#' form with a non-hex digit returns no colour here and never reaches the number parse.
  if (Text.size() == 7 && Text[0] == '#') {
    std::uint32_t rgb = 0;
    for (char c : Text.substr(1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      rgb = rgb * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                      ? c - '0'
                                                      : std::tolower(c) - 'a' + 10);
    }
    // Swaps red and blue into TColor's 0x00BBGGRR order: "#FF8000" gives rgb 0xFF8000 and bgr
    // 0x0080FF.
    const std::uint32_t bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    return TColor(static_cast<std::int32_t>(bgr));
  }
  std::int32_t value = 0;
  // Whatever else TryStrToInt accepts is taken as a raw TColor value.
  if (!TryStrToInt(Text, value)) return std::nullopt;
  return TColor(value);
}

bool ParseTcpTarget(std::string_view Text, std::string& Host, std::uint16_t& Port) {
  // The default port is set first, so a target without a port keeps 3434. Port may also be changed
  // by a target that then fails.
  Port = 3434;
  if (!Text.empty() && Text.front() == '[') {
    const std::size_t close = Text.find(']');
    // "[]" and a '[' with no ']' fail. "[::1]" gives host ::1 on port 3434, and "[::1]:9000" gives
    // port 9000.
    if (close == std::string_view::npos || close == 1) return false;
    Host = Text.substr(1, close - 1);
    const std::string_view rest = Text.substr(close + 1);
    if (rest.empty()) return true;
    return rest.front() == ':' && ParsePort(rest.substr(1), Port);
  }
  const std::size_t colon = Text.find(':');
  // Exactly one colon means HOST:PORT, and "host:" fails on the empty port. Two or more colons, as
  // in "::1", are taken as a bare IPv6 host with the default port.
  if (colon != std::string_view::npos && Text.find(':', colon + 1) == std::string_view::npos) {
    Host = Text.substr(0, colon);
    return !Host.empty() && ParsePort(Text.substr(colon + 1), Port);
  }
  Host = Text;  // a name, an IPv4 address or a bare IPv6 address
  return !Host.empty();
}

bool ParseSendOptions(int argc, char** argv, TSendOptions& Options, std::string& Error) {
  bool optionsEnded = false;
  std::string expanded;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "-", an empty argument and any argument after "--" count as text words.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      AppendWord(Options.Text, arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg[1] != '-') {
      if (!ExpandShortOption(arg, expanded, Error)) return false;
      // arg now points into expanded. That string lives outside the loop, so it stays valid for
      // the rest of this pass.
      arg = expanded;
    }
    const std::size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    // A flag given with "=value" is an error rather than being ignored.
    if (eq == std::string_view::npos && ApplyFlag(name, Options)) continue;
    if (eq != std::string_view::npos && ApplyFlag(name, Options)) {
      return Error = std::string(name) + " takes no value", false;
    }
    std::string_view value;
    if (eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken as the value even if it starts with '-'. An unknown option
      // therefore uses up one argument before ApplyValue rejects it, and as the last argument it
      // is reported as needing a value.
      value = argv[++i];
    } else {
      return Error = std::string(name) + " needs a value", false;
    }
    if (!ApplyValue(name, value, Options, Error)) return false;
  }
  return true;
}

// The option list here is only text. What is accepted is decided by LongName, ApplyFlag and
// ApplyValue above.
std::string SendUsage() {
  return "Usage: qmsend [options] [--] [TEXT...]\n"
         "\n"
         "Sends a message to the Quillmar dispatcher, like logger(1) does for syslog.\n"
         "The words of TEXT, joined by blanks, are the message text. Without TEXT,\n"
         "each non-empty line of standard input is sent as a message of its own.\n"
         "\n"
         "Options:\n"
         "  -p, --type NAME|NUMBER  message type: info (default), warning, error, note,\n"
         "                       reminder, checkpoint, separator, resetseparator, clear,\n"
         "                       scratchpad, entermethod, exitmethod, exitmethodcollapse,\n"
         "                       exception, timing; debug (note), warn and err as in\n"
         "                       syslog (any letter case, \"qmm\" prefix allowed), or a\n"
         "                       type number such as 24 (90 to 99 are reserved)\n"
         "  -d, --details TEXT   details text; \"-\" reads them from standard input\n"
         "      --details-file FILE  details from FILE (\"-\": standard input); each line\n"
         "                       of the details is sent followed by CR LF\n"
         "  -c, --category NAME  category of the message\n"
         "      --color COLOR    category background colour\n"
         "      --font-color COLOR  category text colour; COLOR is a name (red, clRed,\n"
         "                       orange, clWebOrange, ...), #RRGGBB or a TColor number\n"
         "                       (0x00BBGGRR: decimal, or hex after $ or 0x)\n"
         "      --destination DEST  where the dispatcher delivers it, as a destination\n"
         "                       string, e.g. Viewer or \"File[Path=/tmp/logs/app]\"\n"
         "                       (default: the viewer)\n"
         "  -n, --tcp HOST[:PORT]  send over TCP (default port 3434; [v6-address]:PORT);\n"
         "                       otherwise over the local socket\n"
         "                       ($QUILLMAR_DISPATCHER_SOCKET, else the per-user default)\n"
         "      --compress       send the packet zlib-compressed\n"
         "  -t, --app-name NAME  application name in the message (default: qmsend)\n"
         "      --print-packet   print the message's transport packet (before any\n"
         "                       compression) instead of sending it\n"
         "  -V, --version        show the version\n"
         "  -h, --help           show this text\n"
         "\n"
         "Options also take their value after \"=\" (--type=warning) or, short, right\n"
         "after the letter (-pwarning).\n"
         "\n"
         "Exit status: 0 when the dispatcher accepted every message (or with\n"
         "--print-packet), 1 when it did not or could not be reached (the rest of\n"
         "standard input is then not sent) or the details could not be read, 2 for a\n"
         "usage error (unknown option, bad value, invalid destination string).\n";
}

}  // namespace quillmar::qmsend
