// QMViewer: the live viewer of Quillmar messages.
#include <QApplication>
#include <QCommandLineParser>

#include "MainWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QMViewer"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Shows the messages that reach the dispatcher's viewer, live, or those of a JSON-lines "
      "log file that a File destination wrote."));
  parser.addHelpOption();
  const QCommandLineOption socket(QStringLiteral("socket"),
                                  QStringLiteral("Subscribe to the dispatcher listening on <path>."),
                                  QStringLiteral("path"));
  const QCommandLineOption noStart(QStringLiteral("no-start"),
                                   QStringLiteral("Do not start a dispatcher when none runs."));
  const QCommandLineOption follow(QStringLiteral("follow"),
                                  QStringLiteral("Keep reading the log file as it grows."));
  parser.addOptions({socket, noStart, follow});
  parser.addPositionalArgument(QStringLiteral("file"),
                               QStringLiteral("A JSON-lines log file to show instead."), QStringLiteral("[file]"));
  // QCommandLineParser::process prints help or the error and exits the program for --help or an
  // unknown option.
  parser.process(app);

  quillmar::viewer::TMainWindow window;
  const QStringList files = parser.positionalArguments();
  // Only the first positional argument is opened, and --follow matters only then; --socket and
  // --no-start are ignored when a file is given.
  if (!files.isEmpty()) {
    window.OpenLogFile(files.front(), parser.isSet(follow));
  } else {
    // Without --socket the value is empty. The second argument is true unless --no-start was
    // given.
    window.ConnectToDispatcher(parser.value(socket), !parser.isSet(noStart));
  }
  window.show();
  return app.exec();
}
