// QMDispatcher: the TCP, UDP and HTTP members of a destination as outlets.
//
// Registrations that name the same remote (same kind, address and remote
// destination text, or the same URL and proxy) share one outlet and so one
// queue and one link.
#pragma once

#include <quillmar/QuillmarDestination.h>

#include <string>
#include <vector>

#include "OutletTable.h"
#include "Routes.h"

namespace quillmar::dispatcher {

void RouteNetwork(const TQuillmarDestination& Destination, const TRoutePolicy& Policy,
                  TOutletTable& Outlets, TRoute& Route, std::vector<std::string>& Notes);

}  // namespace quillmar::dispatcher
