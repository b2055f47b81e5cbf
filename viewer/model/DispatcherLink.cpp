/*
 * Keeps a local-socket subscription to the dispatcher alive. Open marks the link as wanted and
 * calls TryConnect, which drops any half-open socket, resets the stream reader and connects. When
 * the socket connects, a subscribe frame is written. On each readable wake-up, all waiting bytes
 * go to the reader, and its messages, missed count and malformed count are handed on. A lost link,
 * socket error, refusal or broken stream all lead to OnLost. OnLost may spawn a dispatcher and
 * arms the single-shot retry timer, so attempts repeat until Close clears FOpen.
 */
#include "DispatcherLink.h"

#include <quillmar/QuillmarPlatform.h>

#include "platform/Launch.h"

namespace quillmar::viewer {

namespace {

// With the default one-second retry, this allows a spawn attempt at most about once per five
// failed reconnects.
constexpr qint64 kStartEvery = 5000;  // ms between attempts to start a dispatcher

}  // namespace

// An empty SocketPath resolves here to the user's dispatcher socket; MaybeStartDispatcher compares
// against the same call to decide whether spawning makes sense.
TDispatcherLink::TDispatcherLink(QString SocketPath, TDeliver Deliver, TMissed Missed,
                                 QObject* Parent)
    : QObject(Parent),
      FSocketPath(SocketPath.isEmpty() ? QString::fromStdString(GetDispatcherSocketPath())
                                       : std::move(SocketPath)),
      FDeliver(std::move(Deliver)),
      FMissed(std::move(Missed)) {
  FRetry.setInterval(1000);
  // Single-shot: each failure re-arms it through OnLost, so exactly one attempt follows each loss
  // rather than a steady tick.
  FRetry.setSingleShot(true);
  connect(&FRetry, &QTimer::timeout, this, &TDispatcherLink::TryConnect);
  connect(&FSocket, &QLocalSocket::connected, this, &TDispatcherLink::OnConnected);
  connect(&FSocket, &QLocalSocket::readyRead, this, &TDispatcherLink::OnReadable);
  connect(&FSocket, &QLocalSocket::disconnected, this, &TDispatcherLink::OnLost);
  // A refused connect reports its error before the socket is unconnected.
  connect(&FSocket, &QLocalSocket::errorOccurred, this, &TDispatcherLink::OnLost);
}

// Closed first: the socket's own end would report a lost link to us.
TDispatcherLink::~TDispatcherLink() { Close(); }

void TDispatcherLink::Open(bool StartDispatcher) {
  // FOpen must be set before TryConnect, which does nothing while the link is not wanted.
  FStartDispatcher = StartDispatcher;
  FOpen = true;
  TryConnect();
}

void TDispatcherLink::Close() {
  // Cleared before the abort, so the disconnected or error signals the abort may raise reach
  // OnLost and are ignored instead of scheduling a retry.
  FOpen = false;
  FRetry.stop();
  FSocket.abort();
  FReader.Reset();
}

void TDispatcherLink::TryConnect() {
  // A retry timer that fires while a link is up must not tear that link down.
  if (!FOpen || FSocket.state() == QLocalSocket::ConnectedState) return;
  FSocket.abort();
  // The reader restarts for each connection, so a half frame from the old link cannot merge with
  // the new stream.
  FReader.Reset();
  FSocket.connectToServer(FSocketPath);
}

void TDispatcherLink::OnConnected() {
  // Connected() turns true only once the reader reaches stFrames, which is after the dispatcher
  // answers this frame, not when the socket connects.
  const std::string frame = TStreamReader::SubscribeFrame();
  FSocket.write(frame.data(), static_cast<qint64>(frame.size()));
  emit StatusChanged(tr("connected to %1").arg(FSocketPath));
}

void TDispatcherLink::OnReadable() {
  TStreamReader::TOutput out;
  // Read until the socket is empty: one batch per wake-up, however much came.
  while (FSocket.bytesAvailable() > 0) {
    const QByteArray bytes = FSocket.readAll();
    FReader.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), out);
  }
  // The malformed count accumulates over the link's life; the Missed callback is optional and
  // skipped when empty.
  FMalformed += out.Malformed;
  if (out.Missed > 0 && FMissed) FMissed(out.Missed);
  if (!out.Messages.empty()) FDeliver(out.Messages);
  if (FReader.State() == TStreamReader::TState::stRefused) {
    FSocket.abort();
    // OnLost emits its "waiting" status, so the specific status below is emitted after it to
    // remain the last one shown. A refused subscription still retries on the timer.
    OnLost();
    emit StatusChanged(tr("the dispatcher at %1 refused the subscription").arg(FSocketPath));
  } else if (FReader.State() == TStreamReader::TState::stBroken) {
    FSocket.abort();
    OnLost();
    emit StatusChanged(tr("the dispatcher sent something that is not its stream; reconnecting"));
  }
}

void TDispatcherLink::OnLost() {
  if (!FOpen) return;
  MaybeStartDispatcher();
  emit StatusChanged(tr("waiting for the dispatcher at %1").arg(FSocketPath));
  // The disconnected and errorOccurred signals can both fire for one loss; restarting a running
  // timer would push the next attempt back.
  if (!FRetry.isActive()) FRetry.start();
}

void TDispatcherLink::MaybeStartDispatcher() {
  // Runs on every loss, before any of the checks that can skip the spawn.
  detail::ReapAdoptedChildren();
  // FSinceStart stays invalid until the first spawn attempt, so the first loss can start a
  // dispatcher at once.
  if (!FStartDispatcher || (FSinceStart.isValid() && FSinceStart.elapsed() < kStartEvery)) return;
  // Only for the user's own socket: a dispatcher started without arguments listens there.
  if (FSocketPath != QString::fromStdString(GetDispatcherSocketPath())) return;
  const std::string path = GetDispatcherPath();
  // No executable found: the timer is not started, so the next loss looks again.
  if (!detail::IsExecutableFile(path)) return;
  // Started before spawning, so a spawn that fails also waits kStartEvery before the next try.
  FSinceStart.start();
  const detail::TProcessId pid = detail::SpawnDetached(path);
  if (pid > 0) detail::AdoptChild(pid);
}

}  // namespace quillmar::viewer
