// Reading a destination string into the set and its members.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/rtl/StrUtils.h>

#include "QuillmarDestinationText.h"

#include <string>
#include <unordered_map>

namespace quillmar {

namespace {

std::string LowerKey(std::string_view s) {
  std::string key(s);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

struct TOption {
  std::string_view Name;
  std::string_view Value;
  bool HasValue;
};

TOption SplitOption(std::string_view item) {
  const std::size_t eq = item.find('=');
  if (eq == std::string_view::npos) return {{}, {}, false};
  return {item.substr(0, eq), item.substr(eq + 1), true};
}

// The kinds in member order; the index is the member's place in the set.
constexpr std::string_view kKinds[] = {"Viewer", "File", "Tcp", "Udp", "Http", "Alias"};
constexpr int kKindCount = 6;

int DestinationKind(std::string_view kind) {
  for (int k = 0; k < kKindCount; ++k)
    if (SameText(kind, kKinds[k])) return k;
  // A kind text may hold a whole malformed item; keep any password out of
  // the message.
  throw EQuillmarInvalidDestination("Invalid Destination Type -- " + detail::MaskProxyPasswords(kind) +
                                    " is not recognized");
}

}  // namespace

void TBaseDestination::ParseOptions(std::string_view Options) {
  std::string text(Options);
  text += ';';
  const std::vector<std::string_view> items = detail::SplitOptions(text);
  // A repeated option takes the value of its first occurrence every time.
  std::unordered_map<std::string, std::string_view> first;
  for (std::string_view item : items) {
    const TOption o = SplitOption(item);
    if (o.HasValue) first.try_emplace(LowerKey(o.Name), o.Value);
  }
  for (std::string_view item : items) {
    const TOption o = SplitOption(item);
    const auto it = first.find(LowerKey(o.Name));
    ProcessOption(o.Name, it != first.end() ? it->second : std::string_view());
  }
}

void TBaseDestination::ProcessOption(std::string_view, std::string_view) {}

void TLogFileDestination::ProcessOption(std::string_view Name, std::string_view Value) {
  if (SameText(Name, "Path")) {
    const std::size_t slash = Value.rfind('/');
    const std::size_t split = slash == std::string_view::npos ? 0 : slash + 1;
    FFilePath = Value.substr(0, split);
    FFileName = Value.substr(split);
  } else if (SameText(Name, "MaxSize")) {
    FMaxSize = detail::OptionInt(Value);
  } else if (SameText(Name, "MaxParts")) {
    FMaxParts = detail::OptionInt(Value);
  } else if (SameText(Name, "LogByDate")) {
    FLogByDate = detail::OptionFlag(Value);
  } else if (SameText(Name, "LogByDateFormat")) {
    FLogByDateFormat = Value;
  } else if (SameText(Name, "Compressed")) {
    FCompressed = detail::OptionFlag(Value);
  } else {
    InvalidOption(Name);
  }
}

void TNetworkDestination::ProcessOption(std::string_view Name, std::string_view Value) {
  if (SameText(Name, "Host")) {
    FHost = Value;
  } else if (SameText(Name, "Port")) {
    FPort = detail::OptionInt(Value);
  } else if (SameText(Name, "RemoteDestinationDetails")) {
    FRemoteDestinationString = Value;
  } else if (SameText(Name, "Compressed")) {
    FCompressed = detail::OptionFlag(Value);
  } else {
    InvalidOption(Name);
  }
}

void THttpDestination::ProcessOption(std::string_view Name, std::string_view Value) {
  if (SameText(Name, "URL")) {
    FURL = Value;
  } else if (SameText(Name, "Alias")) {
    FAlias = Value;
  } else if (SameText(Name, "ProxyServer")) {
    FProxyServer = Value;
  } else if (SameText(Name, "ProxyPort")) {
    FProxyPort = detail::OptionInt(Value);
  } else if (SameText(Name, "ProxyUsername")) {
    FProxyUsername = Value;
  } else if (SameText(Name, "ProxyPassword")) {
    FProxyPassword = Value;
  } else {
    InvalidOption(Name);
  }
}

void TAliasDestination::ProcessOption(std::string_view Name, std::string_view Value) {
  if (SameText(Name, "Name")) {
    FName = Value;
  } else {
    InvalidOption(Name);
  }
}

void TQuillmarDestination::SetAsString(std::string_view Value) {
  Clear();
  BeginUpdate();
  try {
    TBaseDestination* members[kKindCount] = {&FViewer, &FLogFile, &FTcp, &FUdp, &FHttp, &FAlias};
    bool seen[kKindCount] = {};
    for (std::string_view rest = Value; !rest.empty();) {
      const detail::TDestinationItem item = detail::ExtractDestination(rest);
      const int kind = DestinationKind(item.Kind);
      TBaseDestination& member = *members[kind];
      if (kind == 0 || !seen[kind]) {
        seen[kind] = true;
        member.SetActive(true);
        if (kind != 0) member.ParseOptions(item.Options);
      } else {
        // The set holds one member per kind; the dispatcher still gets the rest.
        // Stored directly: the update bracket covers the change.
        if (!FAdditional.empty()) FAdditional += ',';
        FAdditional += item.Kind + "[" + item.Options + "]";
      }
    }
  } catch (...) {
    // The code is recomputed from what was read; should writing that fail
    // as well, its error is the one that reaches the caller.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace quillmar
