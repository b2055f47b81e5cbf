// QuillmarDestination: where the dispatcher delivers a logger's messages.
//
// The library never writes log files or opens remote links itself. A
// TQuillmarDestination describes the wanted delivery as one line of text, the
// destination string, which a connection registers with the dispatcher:
//
//   Viewer,File[Path=/home/ann/Documents/Logs/App;MaxSize=256],TCP[Host=h;Port=3434]
//
// The set holds exactly one member of each kind (viewer, log file, TCP, UDP,
// HTTP, alias); active members write themselves in that order, followed by
// the free text Additional. AsString reads such a string back into the set.
//
// Every property setter stores and calls Changed only when the value
// differs. While the set is idle, Changed recomputes DestinationCode, a hash
// of the string by which a connection notices a change; BeginUpdate/EndUpdate
// defer that to the outermost EndUpdate.
//
// Threads: a set has no lock. Configure it before logging threads start; a
// connection reads it under its own lock.
#pragma once

#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Persistent.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

// Raised for a string that does not read, an option that is not known, a
// member that fails Validate, and a "$(" without ")" in a log-file path.
QUILLMAR_DECLARE_EXCEPTION(EQuillmarInvalidDestination, Exception);

// 0 for the empty string; otherwise lookup3 hashlittle over the UTF-16LE
// bytes of the string (no terminator), initial value 0, as a signed number.
// ComputeDestinationCode("Viewer") == 0x0BFEAB92.
std::int32_t ComputeDestinationCode(std::string_view DestinationString);

class TQuillmarDestination;

// The base of the six members. A member may stand alone (owner null), for
// example to be copied into a set with SetTCP(member).
class TBaseDestination : public TPersistent {
 public:
  QUILLMAR_CLASS_NAME(TBaseDestination)

  TQuillmarDestination* Owner() const noexcept { return FOwner; }
  bool Active() const noexcept { return FActive; }
  void SetActive(bool Value) { Store(FActive, Value); }
  // The kind word written into the string ("Viewer", "File", "TCP", ...).
  const std::string& DestName() const noexcept { return FDestName; }

  // Copies Active from any member; each class then copies its own fields
  // when Source is of its class. Anything else raises EConvertError.
  void Assign(const TPersistent* Source) override;
  // Raises EQuillmarInvalidDestination when an active member lacks a value
  // the dispatcher needs. Inactive members pass.
  virtual void Validate() {}
  // Restores the defaults, without Changed.
  virtual void Clear() { FActive = false; }
  // Tells the owning set; called by every setter on a difference.
  virtual void Changed();
  // This member's part of the destination string; "" when inactive.
  virtual std::string AsString() const;
  // As AsString, with secrets (proxy passwords) shown as "***".
  virtual std::string AsDisplayString() const { return AsString(); }
  // Applies the bracketed option list of this member's item ("Host=h;Port=1"
  // for TCP[Host=h;Port=1]); fields are stored without Changed.
  void ParseOptions(std::string_view Options);

 protected:
  TBaseDestination(TQuillmarDestination* AOwner, std::string_view DestName);

  // Applies one option; names are matched ignoring case. The base knows none.
  virtual void ProcessOption(std::string_view Name, std::string_view Value);
  // "Invalid <DestName> Destination -- missing or incorrect <ParamName> parameter"
  [[noreturn]] void InvalidParameter(std::string_view ParamName) const;
  // "Invalid <DestName> Destination Option -- unknown <OptionName> parameter"
  [[noreturn]] void InvalidOption(std::string_view OptionName) const;

  // The setter rule: store and call Changed only on a difference.
  template <class Field, class Value>
  void Store(Field& F, const Value& V) {
    if (F != V) {
      F = V;
      Changed();
    }
  }

  bool FActive = false;

 private:
  TQuillmarDestination* FOwner;  // not owned; may be null
  const std::string FDestName;
};

// Delivery to the live viewer. No options.
class TViewerDestination : public TBaseDestination {
 public:
  QUILLMAR_CLASS_NAME(TViewerDestination)
  explicit TViewerDestination(TQuillmarDestination* AOwner = nullptr);
};

// A log file that the dispatcher writes. FilePath may start with a macro:
// $(MyDocs) the user's documents folder, $(AppExeDir) this program's folder,
// $(%NAME%) the environment variable NAME. Any other macro is left in the
// path as written, for the dispatcher to expand or reject.
class TLogFileDestination : public TBaseDestination {
 public:
  QUILLMAR_CLASS_NAME(TLogFileDestination)
  explicit TLogFileDestination(TQuillmarDestination* AOwner = nullptr);

  const std::string& FilePath() const noexcept { return FFilePath; }
  void SetFilePath(std::string_view Value) { Store(FFilePath, Value); }
  const std::string& FileName() const noexcept { return FFileName; }
  void SetFileName(std::string_view Value) { Store(FFileName, Value); }
  std::int32_t MaxSize() const noexcept { return FMaxSize; }
  void SetMaxSize(std::int32_t Value) { Store(FMaxSize, Value); }
  std::int32_t MaxParts() const noexcept { return FMaxParts; }
  void SetMaxParts(std::int32_t Value) { Store(FMaxParts, Value); }
  bool LogByDate() const noexcept { return FLogByDate; }
  void SetLogByDate(bool Value) { Store(FLogByDate, Value); }
  const std::string& LogByDateFormat() const noexcept { return FLogByDateFormat; }
  void SetLogByDateFormat(std::string_view Value) { Store(FLogByDateFormat, Value); }
  bool Compressed() const noexcept { return FCompressed; }
  void SetCompressed(bool Value) { Store(FCompressed, Value); }

  void Assign(const TPersistent* Source) override;
  // Requires FileName.
  void Validate() override;
  void Clear() override;
  // Raises InvalidParameter("FilePath") for a "$(" without ")".
  std::string AsString() const override;
  // FilePath with its macro expanded, always ending in "/".
  std::string ExpandFilePath() const;

 protected:
  void ProcessOption(std::string_view Name, std::string_view Value) override;

 private:
  std::string FFilePath;
  std::string FFileName;
  std::int32_t FMaxSize = 0;
  std::int32_t FMaxParts = 0;
  bool FLogByDate = false;
  std::string FLogByDateFormat = "yyyymmdd";
  bool FCompressed = false;
};

// Forwarding to another dispatcher; RemoteDestinationString is the
// destination string that dispatcher applies (never parsed here).
class TNetworkDestination : public TBaseDestination {
 public:
  QUILLMAR_CLASS_NAME(TNetworkDestination)

  const std::string& Host() const noexcept { return FHost; }
  void SetHost(std::string_view Value) { Store(FHost, Value); }
  std::int32_t Port() const noexcept { return FPort; }
  void SetPort(std::int32_t Value) { Store(FPort, Value); }
  const std::string& RemoteDestinationString() const noexcept { return FRemoteDestinationString; }
  void SetRemoteDestinationString(std::string_view Value) { Store(FRemoteDestinationString, Value); }
  bool Compressed() const noexcept { return FCompressed; }
  void SetCompressed(bool Value) { Store(FCompressed, Value); }

  // Copies the network fields from any TCP or UDP member.
  void Assign(const TPersistent* Source) override;
  // Requires Host.
  void Validate() override;
  void Clear() override;
  std::string AsString() const override;
  std::string AsDisplayString() const override;

 protected:
  TNetworkDestination(TQuillmarDestination* AOwner, std::string_view DestName);
  void ProcessOption(std::string_view Name, std::string_view Value) override;

  std::int32_t FPort = 0;

 private:
  std::string Write(std::string_view Remote) const;

  std::string FHost;
  std::string FRemoteDestinationString;
  bool FCompressed = false;
};

class TTcpDestination : public TNetworkDestination {
 public:
  QUILLMAR_CLASS_NAME(TTcpDestination)
  explicit TTcpDestination(TQuillmarDestination* AOwner = nullptr);
  // Port 3434.
  void Clear() override;
};

class TUdpDestination : public TNetworkDestination {
 public:
  QUILLMAR_CLASS_NAME(TUdpDestination)
  explicit TUdpDestination(TQuillmarDestination* AOwner = nullptr);
  // Port 3435.
  void Clear() override;
};

// Delivery to a web endpoint, optionally through a proxy. The proxy password
// travels in the destination string because the dispatcher needs it; show
// AsDisplayString, never AsString, to people and logs.
class THttpDestination : public TBaseDestination {
 public:
  QUILLMAR_CLASS_NAME(THttpDestination)
  explicit THttpDestination(TQuillmarDestination* AOwner = nullptr);

  const std::string& URL() const noexcept { return FURL; }
  void SetURL(std::string_view Value) { Store(FURL, Value); }
  const std::string& Alias() const noexcept { return FAlias; }
  void SetAlias(std::string_view Value) { Store(FAlias, Value); }
  const std::string& ProxyServer() const noexcept { return FProxyServer; }
  void SetProxyServer(std::string_view Value) { Store(FProxyServer, Value); }
  std::int32_t ProxyPort() const noexcept { return FProxyPort; }
  void SetProxyPort(std::int32_t Value) { Store(FProxyPort, Value); }
  const std::string& ProxyUsername() const noexcept { return FProxyUsername; }
  void SetProxyUsername(std::string_view Value) { Store(FProxyUsername, Value); }
  const std::string& ProxyPassword() const noexcept { return FProxyPassword; }
  void SetProxyPassword(std::string_view Value) { Store(FProxyPassword, Value); }

  void Assign(const TPersistent* Source) override;
  // Requires URL; an empty Alias becomes "Default" (stored without Changed,
  // so DestinationCode keeps the value of the empty alias); a ProxyServer
  // requires a ProxyPort.
  void Validate() override;
  void Clear() override;
  std::string AsString() const override;
  std::string AsDisplayString() const override;

 protected:
  void ProcessOption(std::string_view Name, std::string_view Value) override;

 private:
  std::string Write(std::string_view Password) const;

  std::string FURL;
  std::string FAlias;
  std::string FProxyServer;
  std::int32_t FProxyPort = 0;
  std::string FProxyUsername;
  std::string FProxyPassword;
};

// A named alias that the dispatcher defines.
class TAliasDestination : public TBaseDestination {
 public:
  QUILLMAR_CLASS_NAME(TAliasDestination)
  explicit TAliasDestination(TQuillmarDestination* AOwner = nullptr);

  const std::string& Name() const noexcept { return FName; }
  void SetName(std::string_view Value) { Store(FName, Value); }

  void Assign(const TPersistent* Source) override;
  // Requires Name.
  void Validate() override;
  void Clear() override;
  std::string AsString() const override;

 protected:
  void ProcessOption(std::string_view Name, std::string_view Value) override;

 private:
  std::string FName;
};

// The destination set. Owned by its owner component when it has one (a form
// frees it), otherwise by its creator.
class TQuillmarDestination : public TComponent {
 public:
  QUILLMAR_CLASS_NAME(TQuillmarDestination)

  // Every member inactive, Additional empty, DestinationCode 0.
  explicit TQuillmarDestination(TComponent* AOwner = nullptr);
  ~TQuillmarDestination() override;

  // The members always exist; the setters copy Value's settings into them
  // with Assign and never replace them.
  TViewerDestination& Viewer() noexcept { return FViewer; }
  const TViewerDestination& Viewer() const noexcept { return FViewer; }
  void SetViewer(const TViewerDestination& Value) { FViewer.Assign(&Value); }
  TLogFileDestination& LogFile() noexcept { return FLogFile; }
  const TLogFileDestination& LogFile() const noexcept { return FLogFile; }
  void SetLogFile(const TLogFileDestination& Value) { FLogFile.Assign(&Value); }
  TTcpDestination& TCP() noexcept { return FTcp; }
  const TTcpDestination& TCP() const noexcept { return FTcp; }
  void SetTCP(const TTcpDestination& Value) { FTcp.Assign(&Value); }
  TUdpDestination& UDP() noexcept { return FUdp; }
  const TUdpDestination& UDP() const noexcept { return FUdp; }
  void SetUDP(const TUdpDestination& Value) { FUdp.Assign(&Value); }
  THttpDestination& HTTP() noexcept { return FHttp; }
  const THttpDestination& HTTP() const noexcept { return FHttp; }
  void SetHTTP(const THttpDestination& Value) { FHttp.Assign(&Value); }
  TAliasDestination& Alias() noexcept { return FAlias; }
  const TAliasDestination& Alias() const noexcept { return FAlias; }
  void SetAlias(const TAliasDestination& Value) { FAlias.Assign(&Value); }

  // Further items, written verbatim after the members.
  const std::string& Additional() const noexcept { return FAdditional; }
  void SetAdditional(std::string_view Value);

  // The destination string: the active members' parts and Additional,
  // joined with ","; "" when nothing is active.
  std::string AsString() const;
  // Clears the set and reads Value into it. Each kind's first item goes to
  // its member; later items of the same kind are kept in Additional. On an
  // error the set keeps what was read before it, and the code is recomputed.
  void SetAsString(std::string_view Value);
  // AsString with every proxy password shown as "***": for display and logs.
  std::string AsDisplayString() const;
  // Hash of the string as last computed (0 for a new set).
  std::int32_t DestinationCode() const noexcept { return FDestinationCode; }

  // Copies every member and Additional from another set, recomputing once.
  void Assign(const TPersistent* Source) override;
  // Clears every member and Additional, without recomputing DestinationCode.
  void Clear();
  void BeginUpdate() noexcept { ++FUpdateCount; }
  // Recomputes DestinationCode once the outermost bracket closes. An
  // EndUpdate without BeginUpdate recomputes and leaves the set idle.
  void EndUpdate();
  // Recomputes DestinationCode when idle; may raise while writing the string.
  void Changed();
  // Validates each member in order; the first failure raises.
  void Validate();

 private:
  TViewerDestination FViewer;
  TLogFileDestination FLogFile;
  TTcpDestination FTcp;
  TUdpDestination FUdp;
  THttpDestination FHttp;
  TAliasDestination FAlias;
  std::string FAdditional;
  std::int32_t FUpdateCount = 0;
  std::int32_t FDestinationCode = 0;
};

}  // namespace quillmar
