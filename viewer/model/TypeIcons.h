// QMViewer: the small picture of each message type in the list.
#pragma once

#include <QIcon>

#include <cstdint>

namespace quillmar::viewer {

// A 16-pixel icon: a disc in the type's colour with its letter. Made once
// per type (needs a QGuiApplication).
QIcon TypeIcon(std::int32_t MsgType);

}  // namespace quillmar::viewer
