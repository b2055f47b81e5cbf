/*
 * Drives the window as a script of steps: each step selects its page by object name, clears the
 * last error, presses the named buttons inside Window.Run and then runs the step's extra action.
 * After each step Failure checks the window's recorded error and whether the three loggers are
 * still enabled, and one line per page goes to Out. Steps follow tab order, and every step runs
 * even after an earlier one failed.
 */
#include "SelfCheck.h"

#include "MainForm.h"
#include "PageControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

#include <functional>
#include <ostream>
#include <vector>

namespace quillmar::demo {
namespace {

struct TStep {
  const char* Page;
  std::vector<const char*> Clicks;
  std::function<void(TfrmMain&)> Extra;  // what buttons cannot do
};

// Throws for a missing control rather than skipping it, and pumps events after each click so
// queued signals run before the next one.
void Click(TfrmMain& Window, const char* Name) {
  auto* button = Window.findChild<QAbstractButton*>(QString::fromLatin1(Name));
  if (!button) throw std::runtime_error(std::string("no control ") + Name);
  button->click();
  QApplication::processEvents();
}

void MoveMouse(TfrmMain& Window) {
  auto* label = Window.findChild<QLabel*>(QStringLiteral("lblMouseCursor"));
  // Two moves at different points, each with local and global positions, delivered straight to the
  // label the window filters.
  for (const QPointF at : {QPointF(10, 5), QPointF(40, 12)}) {
    QMouseEvent move(QEvent::MouseMove, at, label->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(label, &move);
  }
  // Setting 40 emits valueChanged, which the scratch pad connects to trkSampleChange.
  Window.findChild<QSlider*>(QStringLiteral("trkSample"))->setValue(40);
}

// Names are object names; the destinations step toggles chkManagerEnabled off and on, sending
// sample messages after each toggle.
std::vector<TStep> Steps() {
  return {
      {"tabWelcome", {"btnWelcome"}, {}},
      {"tabAdvanced", {"btnAdvanced"}, {}},
      {"tabObjects", {"btnObjects"}, {}},
      {"tabBitmaps", {"btnBitmaps"}, {}},
      {"tabWin32", {"btnWin32"}, {}},
      {"tabCheckPoints", {"btnCheckPoints"}, {}},
      {"tabDataSets", {"btnDataSets"}, {}},
      {"tabCustomInspectors2", {"btnXml"}, {}},
      {"tabCustomData", {"btnCustomData"}, {}},
      {"tabMethodTracing", {"btn1", "btn2", "btnAdd", "btn7", "btnEquals", "btnClear"}, {}},
      {"tabScratchPad", {"btnIncCounter", "btnIncCounter", "btnIncCounter", "btnWriteBounds"}, MoveMouse},
      {"tabDestinations",
       {"optViewer", "btnSendSampleMessages", "optLogFile", "btnSendSampleMessages",
        "optViewerAndLogFile", "btnSendSampleMessages", "optRemote", "btnSendSampleMessages",
        "optViewer", "chkManagerEnabled", "btnSendSampleMessages", "chkManagerEnabled",
        "btnSendSampleMessages"},
       {}},
  };
}

// Why the page failed, or empty.
QString Failure(TfrmMain& Window) {
  // The recorded error is checked first, before the loggers' states.
  if (!Window.LastError().isEmpty()) return Window.LastError();
  if (!Quillmar->Enabled()) return QStringLiteral("the dispatcher refused a message of Quillmar");
  if (!Window.Orders().Enabled()) return QStringLiteral("the dispatcher refused a message of qmOrders");
  if (!Window.Calculator().Enabled())
    return QStringLiteral("the dispatcher refused a message of qmCalculator");
  return {};
}

}  // namespace

int RunSelfCheck(TfrmMain& Window, const QString& LogFolder, std::ostream& Out) {
  Window.show();
  QApplication::processEvents();
  // Set before any step, so the log-file options on the last page pick it up.
  if (!LogFolder.isEmpty())
    Window.findChild<QLineEdit*>(QStringLiteral("edtFilePath"))->setText(LogFolder);
  int failed = 0;
  for (const TStep& step : Steps()) {
    auto* page = Window.findChild<QWidget*>(QString::fromLatin1(step.Page));
    Window.Pages().setCurrentWidget(page);
    // Cleared per step, so one page's error does not fail the pages after it.
    Window.ClearLastError();
    Window.Run([&] {
      for (const char* name : step.Clicks) Click(Window, name);
      if (step.Extra) step.Extra(Window);
      QApplication::processEvents();
    });
    const QString failure = Failure(Window);
    Out << "self-check: " << step.Page << ": "
        << (failure.isEmpty() ? std::string("ok") : "FAILED: " + failure.toStdString()) << "\n";
    // The count only decides the final line and the exit code.
    if (!failure.isEmpty()) ++failed;
  }
  // endl flushes, so the summary is written out before the process returns.
  Out << "self-check: " << (failed ? "FAILED" : "every page sent what it should") << std::endl;
  return failed ? 1 : 0;
}

}  // namespace quillmar::demo
