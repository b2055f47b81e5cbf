// QMDispatcher: every message, whatever its route, to a syslog collector
// (rsyslog, syslog-ng, ...) as RFC 5424 records over TCP, octet-counted.
//
// The link is made when the first message comes and made again, with
// back-off, when it breaks; messages wait in the queue meanwhile. A record
// whose write fails is counted as lost (the collector may or may not have
// read it); a write that blocks past kSyslogSendTimeout counts as a failed
// one, so a collector that stops reading cannot hold the thread for ever.
#pragma once

#include <chrono>
#include <string>

#include "QueuedOutlet.h"

namespace quillmar::dispatcher {

inline constexpr std::chrono::seconds kSyslogSendTimeout{2};

class TSyslogCollector final : public TQueuedOutlet {
 public:
  TSyslogCollector(std::string Host, std::uint16_t Port, std::size_t Capacity, TReporter Report);
  ~TSyslogCollector() override;

 private:
  void Run() override;

  const std::string FHost;
  const std::uint16_t FPort;
};

}  // namespace quillmar::dispatcher
