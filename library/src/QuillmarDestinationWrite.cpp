// Writing the destination string from the members and the set.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/rtl/StrUtils.h>

#include "QuillmarDestinationText.h"

#include <string>

namespace quillmar {

namespace {

void AppendOption(std::string& out, std::string_view name, std::string_view value) {
  // Each appended option starts with ";", so callers write their first option inline after
  // "[Name=".
  out += ';';
  out += name;
  out += '=';
  out += value;
}

void AppendOption(std::string& out, std::string_view name, std::int32_t value) {
  AppendOption(out, name, std::to_string(value));
}

}  // namespace

std::string TLogFileDestination::AsString() const {
  // An inactive member writes nothing, and JoinMembers skips empty text, so no empty item or stray
  // "," appears.
  if (!FActive) return {};
  // ExpandFilePath ends with the delimiter, so the name joins directly. FFilePath "logs" with
  // FFileName "app.log" gives "Path=logs/app.log".
  std::string out = DestName() + "[Path=" + ExpandFilePath() + FFileName;
  if (FMaxSize > 0) {
    AppendOption(out, "MaxSize", FMaxSize);
    // MaxParts is written only together with a positive MaxSize. Without one it is dropped.
    if (FMaxParts > 0) AppendOption(out, "MaxParts", FMaxParts);
  }
  if (FLogByDate) {
    out += ";LogByDate=true";
    // The format is left out when it matches "YYYYMMDD" in any case.
    if (!SameText(FLogByDateFormat, "YYYYMMDD")) AppendOption(out, "LogByDateFormat", FLogByDateFormat);
  }
  if (FCompressed) out += ";Compressed=true";
  out += ']';
  return out;
}

std::string TNetworkDestination::Write(std::string_view Remote) const {
  std::string out = DestName() + "[Host=" + FHost;
  // Port is always written, even when it is 0.
  AppendOption(out, "Port", FPort);
  if (!Remote.empty()) AppendOption(out, "RemoteDestinationDetails", Remote);
  if (FCompressed) out += ";Compressed=true";
  out += ']';
  return out;
}

std::string TNetworkDestination::AsString() const {
  return FActive ? Write(FRemoteDestinationString) : std::string();
}

std::string TNetworkDestination::AsDisplayString() const {
  // The remote text may carry an HTTP item of the next dispatcher.
  return FActive ? Write(detail::MaskProxyPasswords(FRemoteDestinationString)) : std::string();
}

// Password is what gets written in place of the stored password, so AsString and AsDisplayString
// share one layout. The proxy options appear only when a server is set. The stored password
// decides whether ProxyPassword is written at all.
std::string THttpDestination::Write(std::string_view Password) const {
  std::string out = DestName() + "[URL=" + FURL;
  AppendOption(out, "Alias", FAlias);
  if (!FProxyServer.empty()) {
    AppendOption(out, "ProxyServer", FProxyServer);
    AppendOption(out, "ProxyPort", FProxyPort);
    if (!FProxyUsername.empty()) AppendOption(out, "ProxyUsername", FProxyUsername);
    if (!FProxyPassword.empty()) AppendOption(out, "ProxyPassword", Password);
  }
  out += ']';
  return out;
}

std::string THttpDestination::AsString() const { return FActive ? Write(FProxyPassword) : std::string(); }

// Shows "***" only where a real password would appear.
std::string THttpDestination::AsDisplayString() const { return FActive ? Write("***") : std::string(); }

std::string TAliasDestination::AsString() const {
  return FActive ? DestName() + "[Name=" + FName + "]" : std::string();
}

namespace {

template <class Part>
std::string JoinMembers(const TQuillmarDestination& set, Part part, std::string_view additional) {
  std::string out;
  const TBaseDestination* members[] = {&set.Viewer(), &set.LogFile(), &set.TCP(),
                                       &set.UDP(),    &set.HTTP(),    &set.Alias()};
  auto add = [&out](std::string_view text) {
    if (text.empty()) return;
    if (!out.empty()) out += ',';
    out += text;
  };
  for (const TBaseDestination* m : members) add(part(*m));
  add(additional);
  return out;
}

}  // namespace

std::string TQuillmarDestination::AsString() const {
  return JoinMembers(*this, [](const TBaseDestination& m) { return m.AsString(); }, FAdditional);
}

std::string TQuillmarDestination::AsDisplayString() const {
  // FAdditional holds raw items, which may include HTTP items with passwords, so it is masked as a
  // whole.
  return JoinMembers(*this, [](const TBaseDestination& m) { return m.AsDisplayString(); },
                     detail::MaskProxyPasswords(FAdditional));
}

}  // namespace quillmar
