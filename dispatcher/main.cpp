// QMDispatcher: receives Quillmar messages on the per-user local socket and
// on TCP (or the sockets systemd passes), and delivers them to the viewer
// (standard output and the stream that QMViewer subscribes to) and to the
// outlets their destinations name.
#include <quillmar/QuillmarPlatform.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "AddressFilter.h"
#include "ConfigFile.h"
#include "ConsoleWriter.h"
#include "Listeners.h"
#include "MessageHandler.h"
#include "Options.h"
#include "Server.h"
#include "SocketActivation.h"
#include "SyslogCollector.h"

using namespace quillmar;
using namespace quillmar::dispatcher;

namespace {

// What the console streams may hold for a reader that fell behind.
constexpr std::size_t kViewerQueue = 1u << 20;
constexpr std::size_t kReportQueue = 256u << 10;

int Fail(const std::string& text) {
  std::fprintf(stderr, "QMDispatcher: %s\n", text.c_str());
  return 1;
}

// SIGTERM and SIGINT are read from a signalfd, so they must never be
// delivered the ordinary way; SIGPIPE must not end us when a reader leaves.
void PrepareSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

// The socket path in use. Its folder is made and checked the same way
// whether the path came from --socket, the environment or the default.
bool ChooseSocketPath(const TDispatcherOptions& options, std::string& path, std::string& error) {
  path = options.SocketPath.empty() ? GetDispatcherSocketPath() : options.SocketPath;
  return PrepareDispatcherSocketFolder(path, &error);
}

// What we listen on: the sockets systemd passed, else our own.
struct TListening {
  TLocalListener Own;  // empty when systemd owns the socket
  TActivatedSockets Sockets;
  std::string Description;
  bool BeyondLoopback = false;
};

bool IsLoopbackSocket(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  return getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0 && IsLoopback(addr);
}

// Opens the TCP listener; a busy default port only costs the TCP side.
bool OpenTcp(const TDispatcherOptions& options, TListening& l, std::string& error) {
  if (!options.Tcp) return l.Description += " (TCP off)", true;
  std::uint16_t port = 0;
  detail::TUniqueFd fd = OpenTcpListener(options.TcpAddress, options.TcpPort, port, error);
  if (!fd.Valid() && options.TcpPortGiven) return false;
  if (!fd.Valid()) {
    std::fprintf(stderr, "QMDispatcher: %s; serving the local socket only\n", error.c_str());
    l.Description += " (TCP off)";
    return true;
  }
  l.Description += " and " + options.TcpAddress + " port " + std::to_string(port);
  l.BeyondLoopback = !IsLoopbackAddress(options.TcpAddress);
  l.Sockets.Tcp.push_back(std::move(fd));
  return true;
}

bool OpenListeners(const TDispatcherOptions& options, TListening& l, std::string& error) {
  l.Sockets = TakeActivatedSockets();
  if (l.Sockets.Any()) {
    l.Description = std::to_string(l.Sockets.Local.size() + l.Sockets.Tcp.size()) +
                    " sockets from systemd";
    for (const auto& fd : l.Sockets.Tcp) l.BeyondLoopback |= !IsLoopbackSocket(fd.Get());
    return true;
  }
  std::string path;
  if (!ChooseSocketPath(options, path, error) || !OpenLocalListener(path, l.Own, error)) {
    return false;
  }
  l.Description = path;
  return OpenTcp(options, l, error);
}

bool Serve(TDispatcherServer& server, const TListening& l, std::string& error) {
  if (!server.Open(error)) return false;
  if (l.Own.Fd.Valid() && !server.AddListener(l.Own.Fd.Get(), true, error)) return false;
  for (const auto& fd : l.Sockets.Local) {
    if (!server.AddListener(fd.Get(), true, error)) return false;
  }
  for (const auto& fd : l.Sockets.Tcp) {
    if (!server.AddListener(fd.Get(), false, error)) return false;
  }
  return true;
}

int Serve(const TDispatcherOptions& options, TAliasTable aliases) {
  std::string error;
  TListening listening;
  if (!OpenListeners(options, listening, error)) return Fail(error);
  // The view is written once per turn of the event loop, whatever came.
  TConsoleWriter viewer(STDOUT_FILENO, kViewerQueue, /*Buffered=*/true);
  TConsoleWriter reports(STDERR_FILENO, kReportQueue);
  TViewerBacklog backlog(options.Limits.ViewerBacklog, options.Limits.ViewerBacklogBytes);
  TMessageHandler handler(
      TRoutePolicy{options.AllowRemoteFiles, std::move(aliases), options.Limits.ForwardQueue},
      options.Limits, viewer, reports, backlog, UseColor(options.Color, STDOUT_FILENO));
  if (!options.SyslogHost.empty()) {
    handler.AddCollector(std::make_shared<TSyslogCollector>(
        options.SyslogHost, options.SyslogPort, options.Limits.ForwardQueue,
        [&handler](std::string_view Text) { handler.Report(Text); }));
  }
  TDispatcherServer server(handler, options.Limits, viewer, reports, backlog);
  server.SetTcpFilter(options.AllowFrom);
  int status = 0;
  if (Serve(server, listening, error)) {
    reports.Write("QMDispatcher: listening on " + listening.Description + "\n");
    if (listening.BeyondLoopback) {
      reports.Write(
          "QMDispatcher: warning: TCP listens beyond loopback and the protocol has no "
          "authentication: every peer --allow-from admits may send messages and register "
          "destinations" +
          std::string(options.AllowFrom.Empty() ? " (none is listed, so only loopback peers link)"
                                                : "") +
          "\n");
    }
    const int signal = server.Run();
    status = signal != 0 ? 0 : 1;
  } else {
    status = Fail(error);
  }
  RemoveLocalListener(listening.Own);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  TDispatcherOptions options;
  std::string error;
  TAliasTable aliases;
  if (!LoadDispatcherConfiguration(argc, argv, options, aliases, error)) {
    std::fprintf(stderr, "QMDispatcher: %s\nTry 'QMDispatcher --help'.\n", error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(DispatcherUsage().c_str(), stdout);
    return 0;
  }
  PrepareSignals();
  return Serve(options, std::move(aliases));
}
