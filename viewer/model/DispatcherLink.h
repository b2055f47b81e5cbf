// QMViewer: the link to the user's dispatcher.
//
// Connects to the dispatcher's local socket, subscribes and hands every batch
// of messages that arrives to Deliver. When nobody listens there it starts
// the dispatcher the library would start (the Dispatcher setting, the
// installed program folder, PATH), at most once every few seconds; when the
// link breaks (the dispatcher ended, restarted, or sent something that is
// not its stream) it tries again every second.
#pragma once

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

#include "StreamReader.h"

namespace quillmar::viewer {

class TDispatcherLink : public QObject {
  Q_OBJECT

 public:
  using TDeliver = std::function<void(const std::vector<TQuillmarMessage>&)>;
  using TMissed = std::function<void(std::uint64_t)>;

  // SocketPath empty: the user's dispatcher socket.
  TDispatcherLink(QString SocketPath, TDeliver Deliver, TMissed Missed, QObject* Parent = nullptr);
  ~TDispatcherLink() override;

  // Starts connecting; StartDispatcher lets it start one when none listens.
  void Open(bool StartDispatcher = true);
  void Close();
  bool Connected() const { return FReader.State() == TStreamReader::TState::stFrames; }
  std::uint64_t Malformed() const noexcept { return FMalformed; }
  void SetRetryInterval(int Milliseconds) { FRetry.setInterval(Milliseconds); }

 signals:
  // "connected to ...", "waiting for the dispatcher ...", for the status bar.
  void StatusChanged(const QString& Text);

 private:
  void TryConnect();
  void OnConnected();
  void OnReadable();
  void OnLost();
  void MaybeStartDispatcher();

  QString FSocketPath;
  TDeliver FDeliver;
  TMissed FMissed;
  QLocalSocket FSocket;
  QTimer FRetry;
  QElapsedTimer FSinceStart;
  TStreamReader FReader;
  bool FStartDispatcher = true;
  bool FOpen = false;
  std::uint64_t FMalformed = 0;
};

}  // namespace quillmar::viewer
