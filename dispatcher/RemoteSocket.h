// QMDispatcher: a socket connected to a remote host, for the outlets that
// speak plain TCP or UDP.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/UniqueFd.h"

namespace quillmar::dispatcher {

// Resolves Host (IPv4 and IPv6) and connects a socket of Type (SOCK_STREAM
// or SOCK_DGRAM) to the first address that takes it. A stream's connect and
// writes give up after SendTimeout. Invalid, with the reason in Error, when
// none can be had.
detail::TUniqueFd ConnectRemote(const std::string& Host, std::uint16_t Port, int Type,
                                std::chrono::seconds SendTimeout, std::string& Error);

}  // namespace quillmar::dispatcher
