/*
 * Keeps outlets by key as weak pointers so that routes share them. An outlet that may wait on
 * close is handed to the closer when its last route lets it go.
 */
#include "OutletTable.h"

namespace quillmar::dispatcher {

TOutletTable::TOutletTable(TReporter Report)
    : FCloser(std::make_shared<TOutletCloser>(std::move(Report))),
      FOutletReport(FCloser->Reporter()) {}

TOutletTable::~TOutletTable() { FCloser->Shutdown(); }

std::shared_ptr<TOutlet> TOutletTable::Share(std::shared_ptr<TOutlet> Made) {
  if (!Made || !Made->MayWaitOnClose()) return Made;
  TOutlet* outlet = Made.get();
  // The returned pointer has its own count. Its deleter owns Made and gives it to the closer when
  // the last route lets go, so the outlet's destructor does not run on the loop.
  return std::shared_ptr<TOutlet>(outlet, [closer = FCloser, owned = std::move(Made)](TOutlet*) mutable {
    closer->Close(std::move(owned));
  });
}

void TOutletTable::Tick(TOutletClock::time_point Now) {
  for (auto it = FOutlets.begin(); it != FOutlets.end();) {
    if (auto live = it->second.lock()) {
      live->Tick(Now);
      ++it;
    } else {
      // Entries whose outlet has expired are erased only here, at Tick.
      it = FOutlets.erase(it);
    }
  }
  FCloser->PassOn();
}

bool TOutletTable::Empty() const { return FOutlets.empty() && !FCloser->Busy(); }

}  // namespace quillmar::dispatcher
