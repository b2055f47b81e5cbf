// QMDispatcher: the outlets in use, shared by the routes that name them.
//
// An outlet lives as long as some route holds it. When the last route lets
// go of one that may wait on a remote to close, the closer takes it, so the
// loop never waits on a remote; any other closes where it is let go.
// Outlets report through the table's reporter, from the loop thread only
// (closing outlets' lines are passed on at Tick).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Outlet.h"
#include "OutletCloser.h"

namespace quillmar::dispatcher {

class TOutletTable {
 public:
  explicit TOutletTable(TReporter Report);
  // Waits for the closes under way (each bounded by its outlet's grace).
  ~TOutletTable();
  TOutletTable(const TOutletTable&) = delete;
  TOutletTable& operator=(const TOutletTable&) = delete;

  // The live outlet under Key, else the one Make(reporter) returns (which
  // may be null when it cannot be made; it then reported why).
  template <class Make>
  std::shared_ptr<TOutlet> Get(const std::string& Key, Make&& MakeOutlet) {
    auto& slot = FOutlets[Key];
    if (auto live = slot.lock()) return live;
    std::shared_ptr<TOutlet> made = Share(MakeOutlet(FOutletReport));
    slot = made;
    return made;
  }

  // Ticks every live outlet, forgets the ones no route uses any more and
  // reports what closing outlets told.
  void Tick(TOutletClock::time_point Now);
  // No outlet in use and none closing.
  bool Empty() const;

 private:
  // Made as the routes hold it: one that may wait to close goes to the
  // closer when the last route lets go.
  std::shared_ptr<TOutlet> Share(std::shared_ptr<TOutlet> Made);

  const std::shared_ptr<TOutletCloser> FCloser;
  const TReporter FOutletReport;
  std::map<std::string, std::weak_ptr<TOutlet>> FOutlets;
};

}  // namespace quillmar::dispatcher
