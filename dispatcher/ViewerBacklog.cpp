#include "ViewerBacklog.h"

#include <algorithm>

namespace quillmar::dispatcher {

TViewerBacklog::TViewerBacklog(std::size_t MaxMessages, std::size_t MaxBytes)
    : FMaxMessages(std::max<std::size_t>(MaxMessages, 1)), FMaxBytes(MaxBytes) {}

void TViewerBacklog::Append(std::string Packet) {
  FBytes += Packet.size();
  FPackets.push_back(std::move(Packet));
  while (FPackets.size() > 1 && (FPackets.size() > FMaxMessages || FBytes > FMaxBytes)) {
    FBytes -= FPackets.front().size();
    FPackets.pop_front();
    ++FBegin;
  }
}

}  // namespace quillmar::dispatcher
