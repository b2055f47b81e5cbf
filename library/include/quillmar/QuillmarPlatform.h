// QuillmarPlatform: the few services that tie the library to the system.
//
// Configuration comes from key=value lines in <sysconfdir>/5.0.conf, else
// <sysconfdir>/policies/5.0.conf, where <sysconfdir> is /etc/quillmar unless
// the environment variable QUILLMAR_SYSCONFDIR names another folder. The
// policies file is read only when the main file cannot be opened. Lines are
// "Key = Value"; blanks around key and value are trimmed, keys match without
// regard to ASCII case, the last of repeated keys wins, lines starting with
// "#", blank lines and lines without "=" are skipped. A missing or malformed
// file gives the defaults, never an error; a file over 1 MiB counts as
// malformed as a whole. Files are read on every call, so a changed file takes
// effect at once.
//
// All functions are safe to call from any thread. Those that read the
// environment must not race with setenv() in the same process.
#pragma once

#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Lock.h>
#include <quillmar/rtl/Object.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmar {

// ---------------------------------------------------------------------------
// Configuration, names and folders

// The InstallPath setting of the main file, with "/" appended when the value
// lacks it; when not configured, the folder the programs were installed to
// (the build's install bindir, e.g. "/usr/local/bin/").
std::string GetInstallPath();
// The Dispatcher setting (main file, else the policies file), taken as it
// stands. When none is configured or the value is empty: QMDispatcher in the
// installed program folder if it is there, else the first QMDispatcher along
// PATH, else "QMDispatcher" (a bare name, taken from the current folder by
// whoever starts it).
std::string GetDispatcherPath();
// The host name up to its first dot, at most 15 characters; "" on failure.
std::string GetComputerNameText();
// The effective user's login name, at most 80 characters; "" on failure.
std::string GetUserNameText();
// The user's documents folder with a trailing "/": XDG_DOCUMENTS_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), else
// ~/Documents. The folder need not exist. "" when no home folder is known.
std::string GetDocumentsFolder();
// The folder of the running executable with a trailing "/"; "" when unknown.
std::string GetAppExeDir();
// The running executable's file name without folder and extension.
std::string GetAppExeName();

// ---------------------------------------------------------------------------
// The per-user dispatcher socket

// Where the dispatcher of this user listens: $QUILLMAR_DISPATCHER_SOCKET when
// set, else $XDG_RUNTIME_DIR/quillmar/dispatcher.sock, else
// /tmp/quillmar-<uid>/dispatcher.sock (uid: the effective user).
std::string GetDispatcherSocketPath();

// Makes the folder of socketPath ready for a listening socket: creates it
// with mode 0700 when missing (its parent must exist), then refuses it unless
// it is a real directory (not a symbolic link) owned by the effective user
// that neither group nor others may write to, because anyone who may write
// to the folder could put their own socket in our place. Also refuses a path
// too long for a socket address. On refusal returns false and, when error is
// not null, stores the reason. Called by the dispatcher before bind for every
// socket path, given or default; clients only need the path.
bool PrepareDispatcherSocketFolder(const std::string& socketPath, std::string* error);

// Where a dispatcher that the library starts itself writes its standard
// output and error: $XDG_STATE_HOME/quillmar/dispatcher.log when
// XDG_STATE_HOME is an absolute path, else ~/.local/state/quillmar/
// dispatcher.log; "" when no home folder is known (the output is then lost).
std::string GetDispatcherLogPath();

// ---------------------------------------------------------------------------
// The system event log

// The kind of an entry; written as the system log's priorities info,
// warning and err.
enum TQMEventLogEntryType : int { etInfo, etWarning, etError };

// Raised by TQMEventLog when its source cannot be registered.
QUILLMAR_DECLARE_EXCEPTION(EQMEventLogException, Exception);

// Where event-log entries go. The system's own sink writes to the systemd
// journal while it runs (SYSLOG_IDENTIFIER = source name, PRIORITY, MESSAGE,
// QUILLMAR_EVENT_ID, QUILLMAR_CATEGORY) and to syslog(3) otherwise, with the
// source name as identity and "[event N, category C] " before the text. It
// refuses source names holding control characters. syslog(3) reports
// nothing back, so an entry handed to it counts as written.
//
// Implementations must be safe to call from any thread.
class IQMEventLogSink {
 public:
  virtual ~IQMEventLogSink() = default;

  // Accepts SourceName as a source of entries; false when the log refuses it.
  virtual bool Register(std::string_view SourceName) = 0;
  // Writes one entry of a registered source; false when it was not written.
  virtual bool Write(std::string_view SourceName, std::string_view Msg,
                     TQMEventLogEntryType EntryType, std::uint32_t EventID,
                     std::uint16_t Category) = 0;
  // The source's writer is gone. Default: nothing to release.
  virtual void Deregister(std::string_view /*SourceName*/) {}
};

// Replaces the system's sink for the whole process (tests use it); null
// restores the system's own. Writers already registered keep the sink they
// registered with.
void SetEventLogSink(std::shared_ptr<IQMEventLogSink> Sink);
// The sink new registrations use: the replacement, else the system's own.
std::shared_ptr<IQMEventLogSink> GetEventLogSink();

// Writes entries to the system event log under one source name. The source
// is registered on the first write (and again on the next write when that
// failed) and deregistered when the writer is destroyed.
//
// Thread-safety: a writer belongs to one logger, but that logger may be used
// from several threads, so WriteEntry and Handle may be called concurrently.
class TQMEventLog : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TQMEventLog)

  explicit TQMEventLog(std::string_view SourceName);
  ~TQMEventLog() override;

  const std::string& SourceName() const noexcept { return FSourceName; }
  // 0 while the source is not registered, 1 once a sink accepted it.
  std::uintptr_t Handle() const;

  // Registers the source when needed, then writes one entry. Raises
  // EQMEventLogException with "Event log source name not specified" for an
  // empty source name and "Could not register event source" when the log
  // refuses it. Returns whether the log took the entry.
  bool WriteEntry(std::string_view Msg, TQMEventLogEntryType EntryType,
                  std::uint32_t EventID, std::uint16_t Category);

 private:
  std::shared_ptr<IQMEventLogSink> OpenSource();

  std::string FSourceName;
  std::uintptr_t FHandle = 0;
  std::shared_ptr<IQMEventLogSink> FSink;  // the sink that accepted the source
  mutable TLock FLock;
};

}  // namespace quillmar
