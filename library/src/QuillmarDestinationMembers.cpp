// The destination members: construction, defaults, copying and checks.
#include <quillmar/QuillmarDestination.h>

#include <string>

namespace quillmar {

// ---- TBaseDestination ----

TBaseDestination::TBaseDestination(TQuillmarDestination* AOwner, std::string_view DestName)
    : FOwner(AOwner), FDestName(DestName) {}

// Copies only Active between destinations of any kind; a source that is not a TBaseDestination
// goes to TPersistent::Assign. Each subclass calls this first, then copies its own fields when the
// source is of its own kind.
void TBaseDestination::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TBaseDestination*>(Source)) {
    SetActive(src->Active());
    return;
  }
  TPersistent::Assign(Source);
}

void TBaseDestination::Changed() {
  // A destination with no owner does not pass changes on.
  if (FOwner != nullptr) FOwner->Changed();
}

// An inactive destination contributes an empty string.
std::string TBaseDestination::AsString() const { return FActive ? FDestName : std::string(); }

void TBaseDestination::InvalidParameter(std::string_view ParamName) const {
  // For example, an active File destination without a file name raises "Invalid File Destination
  // -- missing or incorrect FileName parameter".
  throw EQuillmarInvalidDestination("Invalid " + FDestName + " Destination -- missing or incorrect " +
                                    std::string(ParamName) + " parameter");
}

void TBaseDestination::InvalidOption(std::string_view OptionName) const {
  throw EQuillmarInvalidDestination("Invalid " + FDestName + " Destination Option -- unknown " +
                                    std::string(OptionName) + " parameter");
}

// ---- TViewerDestination ----

TViewerDestination::TViewerDestination(TQuillmarDestination* AOwner)
    : TBaseDestination(AOwner, "Viewer") {}

// ---- TLogFileDestination ----

TLogFileDestination::TLogFileDestination(TQuillmarDestination* AOwner)
    : TBaseDestination(AOwner, "File") {
  // Clear sets the defaults: empty path and name, MaxSize and MaxParts of 0, date format
  // "yyyymmdd", uncompressed.
  Clear();
}

void TLogFileDestination::Assign(const TPersistent* Source) {
  TBaseDestination::Assign(Source);
  // Any other kind of source has only Active copied, by the base Assign.
  if (const auto* src = dynamic_cast<const TLogFileDestination*>(Source)) {
    SetFilePath(src->FilePath());
    SetFileName(src->FileName());
    SetMaxSize(src->MaxSize());
    SetMaxParts(src->MaxParts());
    SetLogByDate(src->LogByDate());
    SetLogByDateFormat(src->LogByDateFormat());
    SetCompressed(src->Compressed());
  }
}

void TLogFileDestination::Validate() {
  // Checked only while active, so an inactive destination may keep an empty FileName.
  if (FActive && FFileName.empty()) InvalidParameter("FileName");
}

void TLogFileDestination::Clear() {
  TBaseDestination::Clear();
  FFilePath.clear();
  FFileName.clear();
  FMaxSize = 0;
  FMaxParts = 0;
  FLogByDate = false;
  FLogByDateFormat = "yyyymmdd";
  FCompressed = false;
}

// ---- TNetworkDestination, TTcpDestination, TUdpDestination ----

TNetworkDestination::TNetworkDestination(TQuillmarDestination* AOwner, std::string_view DestName)
    : TBaseDestination(AOwner, DestName) {}

void TNetworkDestination::Assign(const TPersistent* Source) {
  TBaseDestination::Assign(Source);
  // TCP and UDP share this, so a TCP destination also copies host, port and the rest from a UDP
  // one.
  if (const auto* src = dynamic_cast<const TNetworkDestination*>(Source)) {
    SetHost(src->Host());
    SetPort(src->Port());
    SetRemoteDestinationString(src->RemoteDestinationString());
    SetCompressed(src->Compressed());
  }
}

void TNetworkDestination::Validate() {
  if (FActive && FHost.empty()) InvalidParameter("Host");
}

void TNetworkDestination::Clear() {
  TBaseDestination::Clear();
  // Each subclass's Clear calls this and then sets its own port, 3434 for TCP and 3435 for UDP.
  FHost = "localhost";
  FPort = 0;
  FRemoteDestinationString = "Viewer";
  FCompressed = false;
}

// The network base constructor does not call Clear, so each subclass calls it here, where its own
// override sets the port.
TTcpDestination::TTcpDestination(TQuillmarDestination* AOwner) : TNetworkDestination(AOwner, "TCP") {
  Clear();
}

void TTcpDestination::Clear() {
  TNetworkDestination::Clear();
  FPort = 3434;
}

TUdpDestination::TUdpDestination(TQuillmarDestination* AOwner) : TNetworkDestination(AOwner, "UDP") {
  Clear();
}

void TUdpDestination::Clear() {
  TNetworkDestination::Clear();
  FPort = 3435;
}

// ---- THttpDestination ----

THttpDestination::THttpDestination(TQuillmarDestination* AOwner) : TBaseDestination(AOwner, "HTTP") {
  Clear();
}

void THttpDestination::Assign(const TPersistent* Source) {
  TBaseDestination::Assign(Source);
  if (const auto* src = dynamic_cast<const THttpDestination*>(Source)) {
    SetURL(src->URL());
    SetAlias(src->Alias());
    SetProxyServer(src->ProxyServer());
    SetProxyPort(src->ProxyPort());
    SetProxyUsername(src->ProxyUsername());
    SetProxyPassword(src->ProxyPassword());
  }
}

void THttpDestination::Validate() {
  // Inactive HTTP destinations are not checked and keep an empty alias.
  if (!FActive) return;
  // A missing URL throws before the alias is filled in.
  if (FURL.empty()) InvalidParameter("URL");
  // Stored directly: the dispatcher's default alias is implied by the empty
  // one, so the registered string need not change.
  if (FAlias.empty()) FAlias = "Default";
  // A proxy server with ProxyPort 0 is rejected; without a proxy server the port is not checked.
  if (!FProxyServer.empty() && FProxyPort == 0) InvalidParameter("ProxyPort");
}

void THttpDestination::Clear() {
  TBaseDestination::Clear();
  FURL.clear();
  FAlias.clear();
  FProxyServer.clear();
  FProxyPort = 0;
  FProxyUsername.clear();
  FProxyPassword.clear();
}

// ---- TAliasDestination ----

TAliasDestination::TAliasDestination(TQuillmarDestination* AOwner)
    : TBaseDestination(AOwner, "Alias") {
  Clear();
}

void TAliasDestination::Assign(const TPersistent* Source) {
  TBaseDestination::Assign(Source);
  if (const auto* src = dynamic_cast<const TAliasDestination*>(Source)) SetName(src->Name());
}

void TAliasDestination::Validate() {
  // An active alias destination needs a Name.
  if (FActive && FName.empty()) InvalidParameter("Name");
}

void TAliasDestination::Clear() {
  TBaseDestination::Clear();
  FName.clear();
}

}  // namespace quillmar
