// DescriptionView: a page's description, from its RTF file into a text view.
//
// The file is read with the demo's RTF reader (rtf/RtfReader.h). A file that
// is missing, unreadable or not RTF leaves a short notice in the view
// instead, and the program goes on.
#pragma once

#include <QString>

class QTextEdit;

namespace quillmar::demo {

struct TRtfDocument;

// Replaces View's content with Document.
void ShowRtf(QTextEdit& View, const TRtfDocument& Document);
// Shows FileName's description; false (and the notice) when it could not.
bool LoadDescription(QTextEdit& View, const QString& FileName);

}  // namespace quillmar::demo
