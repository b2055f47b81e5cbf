#include "ViewerBacklog.h"

#include <algorithm>

namespace quillmar::dispatcher {

namespace {

constexpr std::size_t kSpareCapacity = 64 * 1024;

}  // namespace

TViewerBacklog::TViewerBacklog(std::size_t MaxMessages, std::size_t MaxBytes)
    : FMaxMessages(std::max<std::size_t>(MaxMessages, 1)), FMaxBytes(MaxBytes) {}

std::string TViewerBacklog::Append(std::string Packet) {
  FBytes += Packet.size();
  FPackets.push_back(std::move(Packet));
  std::string spare;
  while (FPackets.size() > 1 && (FPackets.size() > FMaxMessages || FBytes > FMaxBytes)) {
    FBytes -= FPackets.front().size();
    spare = std::move(FPackets.front());
    FPackets.pop_front();
    ++FBegin;
  }
  // A big one's memory is given back rather than kept for the next.
  if (spare.capacity() > kSpareCapacity) return {};
  spare.clear();
  return spare;
}

}  // namespace quillmar::dispatcher
