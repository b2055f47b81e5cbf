// QMDispatcher: the bounds that keep one client from starving the others.
#pragma once

#include <chrono>
#include <cstddef>

namespace quillmar::dispatcher {

struct TDispatcherLimits {
  // Links per listener. The local socket admits only this user, so a full
  // TCP side never locks the owner's programs out.
  std::size_t MaxLocalLinks = 256;
  std::size_t MaxTcpLinks = 256;
  // A link that sends nothing for this long is closed (zero: never). Loggers
  // keep their link for the life of the program, so this is generous; a
  // sender whose link was closed opens a new one.
  std::chrono::seconds IdleTimeout{300};
  // A frame still incomplete after this long ends its link (zero: never): a
  // trickling sender cannot hold its buffer for ever.
  std::chrono::seconds FrameTimeout{30};
  // The largest frame payload, and the largest packet a compressed frame may
  // inflate to.
  std::size_t MaxPayload = 16u << 20;
  // All links' incomplete frames together, and the frames waiting for the
  // worker; past it the link holding the oldest incomplete frame is dropped.
  std::size_t MaxBufferedFrames = 64u << 20;
  // DispatchIDs one link may register.
  std::size_t MaxRegistrationsPerLink = 1000;
  // Messages kept for viewers: a late viewer gets them first, a slow one may
  // fall this far behind before it misses any. Both bounds hold.
  std::size_t ViewerBacklog = 100000;
  std::size_t ViewerBacklogBytes = 256u << 20;
  // Viewers subscribed at once.
  std::size_t MaxViewers = 32;
  // Messages each network outlet (remote dispatcher, UDP, HTTP, syslog
  // collector) may hold while its remote is slow or gone.
  std::size_t ForwardQueue = 10000;
};

}  // namespace quillmar::dispatcher
