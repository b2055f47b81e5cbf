// QMDispatcher: forwarding to an HTTP endpoint as OpenTelemetry logs.
//
// Messages are POSTed as OTLP/HTTP JSON (see OtlpJson.h) in batches: a batch
// closes when it holds kHttpBatchRecords messages, or at most
// kHttpBatchLinger after its first message came, and one request body stays
// within kHttpBatchBytes (a single larger message goes alone). A transport
// failure, 408, 429 or a 5xx answer is tried again after 0.5, 1 and 2 s;
// after that, or at once on any other answer outside 2xx, the batch is
// counted as lost with the reason. The proxy settings apply as given; the
// proxy password is never part of a report, nor is a user name or password
// in the URL.
#pragma once

#include <chrono>
#include <string>

#include "QueuedOutlet.h"

namespace quillmar::dispatcher {

inline constexpr std::size_t kHttpBatchRecords = 512;
inline constexpr std::size_t kHttpBatchBytes = 1u << 20;
inline constexpr std::chrono::milliseconds kHttpBatchLinger{500};

struct THttpTarget {
  std::string URL;
  std::string ProxyServer;  // "" for none
  std::int32_t ProxyPort = 0;
  std::string ProxyUsername;
  std::string ProxyPassword;
};

// The URL without user name and password, for reports.
std::string UrlForReports(std::string_view URL);

class THttpForwarder final : public TQueuedOutlet {
 public:
  THttpForwarder(THttpTarget Target, std::size_t Capacity, TReporter Report);
  ~THttpForwarder() override;

 private:
  void Run() override;

  const THttpTarget FTarget;
};

}  // namespace quillmar::dispatcher
