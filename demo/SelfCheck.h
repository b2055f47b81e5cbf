// SelfCheck: the whole demo without a person, against a running dispatcher.
//
// Shows the window and presses every page's buttons in page order, as a
// user would, processing events after each; on the destinations page it
// tries each option with "Send Sample Messages", then switches the manager
// off and on. A page fails when a handler raised, or when a logger that
// sent ends switched off (the dispatcher did not take a message).
#pragma once

#include <QString>

#include <iosfwd>

namespace quillmar::demo {

class TfrmMain;

// One line per page on Out; 0 when every page passed, else 1. A non-empty
// LogFolder replaces the File Path box's text, so the log-file options
// write there.
int RunSelfCheck(TfrmMain& Window, const QString& LogFolder, std::ostream& Out);

}  // namespace quillmar::demo
