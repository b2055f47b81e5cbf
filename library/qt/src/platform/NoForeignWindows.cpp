// Without an X11 client library only this process's windows are known.
#include "platform/ForeignWindows.h"

namespace quillmar::qt::detail {

std::optional<TWindowInfo> ForeignWindowInfo(WId, qsizetype) { return std::nullopt; }

WId RootWindow() { return 0; }

}  // namespace quillmar::qt::detail
