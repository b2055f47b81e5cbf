// QMDispatcher: what the dispatcher knows about one client link.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "Peers.h"

namespace quillmar::dispatcher {

// Registrations belong to the link that made them and end with it: a sender
// registers again on every new link, so nothing outlives its sender.
struct TLinkSession {
  std::uint64_t Id = 0;
  TPeerInfo Peer;
  std::unordered_set<std::string> Registered;  // DispatchIDs this link registered
  bool RefusalReported = false;                // one report per link, not per refusal
};

}  // namespace quillmar::dispatcher
