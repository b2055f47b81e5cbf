// QMDispatcher: receives Quillmar messages on the per-user local socket and
// on TCP, and delivers them to the viewer (standard output and the stream
// that QMViewer subscribes to) or to log files.
#include <quillmar/QuillmarPlatform.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "ConsoleWriter.h"
#include "Listeners.h"
#include "MessageHandler.h"
#include "Options.h"
#include "Server.h"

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

// Opens the TCP listener; a busy default port only costs the TCP side.
bool OpenTcp(const TDispatcherOptions& options, detail::TUniqueFd& fd, std::uint16_t& port,
             std::string& error) {
  if (!options.Tcp) return true;
  fd = OpenTcpListener(options.TcpAddress, options.TcpPort, port, error);
  if (fd.Valid() || options.TcpPortGiven) return fd.Valid();
  std::fprintf(stderr, "QMDispatcher: %s; serving the local socket only\n", error.c_str());
  return true;
}

int Serve(const TDispatcherOptions& options) {
  std::string error, socketPath;
  if (!ChooseSocketPath(options, socketPath, error)) return Fail(error);
  TLocalListener local;
  if (!OpenLocalListener(socketPath, local, error)) return Fail(error);
  detail::TUniqueFd tcpFd;
  std::uint16_t tcpPort = 0;
  // The view is written once per turn of the event loop, whatever came.
  TConsoleWriter viewer(STDOUT_FILENO, kViewerQueue, /*Buffered=*/true);
  TConsoleWriter reports(STDERR_FILENO, kReportQueue);
  TViewerBacklog backlog(options.Limits.ViewerBacklog, options.Limits.ViewerBacklogBytes);
  TMessageHandler handler(TRoutePolicy{options.AllowRemoteFiles}, options.Limits, viewer, reports,
                          backlog, UseColor(options.Color, STDOUT_FILENO));
  TDispatcherServer server(handler, options.Limits, viewer, reports, backlog);
  const bool ready = OpenTcp(options, tcpFd, tcpPort, error) && server.Open(error) &&
                     server.AddListener(local.Fd.Get(), true, error) &&
                     (!tcpFd.Valid() || server.AddListener(tcpFd.Get(), false, error));
  int status = 0;
  if (ready) {
    const std::string tcp = !tcpFd.Valid()
                                ? std::string(" (TCP off)")
                                : " and " + options.TcpAddress + " port " + std::to_string(tcpPort);
    reports.Write("QMDispatcher: listening on " + socketPath + tcp + "\n");
    const int signal = server.Run();
    status = signal != 0 ? 0 : 1;
  } else {
    status = Fail(error);
  }
  RemoveLocalListener(local);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  TDispatcherOptions options;
  std::string error;
  if (!ParseDispatcherOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "QMDispatcher: %s\nTry 'QMDispatcher --help'.\n", error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(DispatcherUsage().c_str(), stdout);
    return 0;
  }
  PrepareSignals();
  return Serve(options);
}
