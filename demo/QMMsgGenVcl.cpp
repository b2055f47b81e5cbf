// QMMsgGenVcl: the Quillmar message generator, the library's demonstration.
//
// Runs from any folder: the data files (page descriptions, samples, images)
// are read from the data folder, by default "data" beside the executable
// (the build copies demo/data there), made the current folder at start.
#include "MainForm.h"
#include "DemoRegistry.h"
#include "SampleData.h"
#include "SelfCheck.h"

#include <quillmar/VersionInfo.h>
#include <quillmar/dbtools/QuillmarDBTools.h>
#include <quillmar/qt/QuillmarQt.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <iostream>

QUILLMAR_VERSION_INFO(0x0409, 0x04E4, "Korvo", "Quillmar Message Generator", "5.0.0.1",
                      "QMMsgGenVcl", "(c) 2026 Korvo", "", "QMMsgGenVcl", "Quillmar", "5.0",
                      "Sends a sample of every kind of Quillmar message");

int main(int argc, char** argv) {
  using namespace quillmar::demo;
  // The application must exist before the parser processes its arguments; --help exits inside
  // process.
  QApplication app(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Opens the Quillmar message generator: twelve pages whose buttons send samples of every "
      "kind of message to the dispatcher."));
  parser.addHelpOption();
  const QCommandLineOption data(QStringLiteral("data"),
                                QStringLiteral("Read the data files from <folder> (default: data "
                                               "beside the executable)."),
                                QStringLiteral("folder"));
  const QCommandLineOption selfCheck(
      QStringLiteral("self-check"),
      QStringLiteral("Press every page's buttons in order, then exit (1 when a page failed)."));
  const QCommandLineOption logFolder(
      QStringLiteral("log-folder"),
      QStringLiteral("With --self-check: the File Path the log-file options use."),
      QStringLiteral("folder"));
  parser.addOptions({data, selfCheck, logFolder});
  parser.process(app);

  // Without --data the folder is "data" in the executable's own folder, not in the folder the
  // program was started from.
  const QString folder = parser.isSet(data)
                             ? parser.value(data)
                             : QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data"));
  // A missing folder is reported but not fatal; the current folder then stays where the program
  // was started.
  if (!QDir::setCurrent(folder))
    std::cerr << "QMMsgGenVcl: no data folder " << folder.toStdString()
              << "; pages show notices instead of their files\n";
  // Takes the current folder, which is the data folder only when the change above succeeded.
  UseDemoMachineDatabase(QDir::currentPath());

  // Formatters are registered before the window is made.
  quillmar::dbtools::RegisterDataSetFormatters();
  RegisterPlayerFormatters();
  // Lives until main returns, across both the self-check and the event loop.
  quillmar::qt::TQuillmarQt quillmarQt;
  QApplication::setWindowIcon(QIcon(kIconFile));
  TfrmMain window;
  // The self-check returns its own exit code and never enters the event loop.
  if (parser.isSet(selfCheck)) return RunSelfCheck(window, parser.value(logFolder), std::cout);
  window.show();
  return app.exec();
}
