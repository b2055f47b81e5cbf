/*
 * Forwards queued messages to one HTTP endpoint from the outlet's own thread. Run sets up a single
 * curl handle, then keeps taking batches through Next and cuts each batch into request bodies with
 * BuildOtlpLogs. It POSTs each body with retries and counts the records that were not delivered as
 * lost. UrlForReports strips credentials from the URL before the URL names the outlet in reports.
 * GiveUpAfterGrace ties every transfer to GraceOver, so stopping does not wait on a slow endpoint.
 */
#include "HttpForwarder.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "OtlpJson.h"

namespace quillmar::dispatcher {

namespace {

// One deleter serves both curl resource kinds, chosen by overload, so the handle and the header
// list are freed on every return from Run.
struct TCurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using TCurl = std::unique_ptr<CURL, TCurlDeleter>;
using TCurlList = std::unique_ptr<curl_slist, TCurlDeleter>;

// These are the pauses before the second, third and fourth attempts, so there are at most four
// POSTs per body.
constexpr std::chrono::milliseconds kRetryDelays[] = {std::chrono::milliseconds(500),
                                                      std::chrono::milliseconds(1000),
                                                      std::chrono::milliseconds(2000)};

// Returning size*count tells curl every byte was taken; returning less would abort the transfer.
std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// How one POST ended: Status is the answer, 0 when none came (Error says why).
struct TPostResult {
  long Status = 0;
  std::string Error;
  bool Done() const { return Status >= 200 && Status < 300; }
  // Only no answer, 408, 429 and 5xx are retried; a 404, for example, ends the attempts at once.
  bool WorthRetry() const { return Status == 0 || Status == 408 || Status == 429 || Status >= 500; }
  std::string Describe() const {
    return Status == 0 ? "no answer: " + Error : "answered " + std::to_string(Status);
  }
};

TPostResult Post(CURL* curl, const std::string& body) {
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  TPostResult result;
  const CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) {
    result.Error = curl_easy_strerror(rc);
    return result;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
  return result;
}

// A request still running when the outlet's grace is over is given up, so
// that closing the outlet never waits a whole time-out.
int GiveUpAfterGrace(void* Outlet, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return from the progress callback makes curl abort the transfer with an error,
  // which Post reports as no answer.
  return static_cast<const TQueuedOutlet*>(Outlet)->GraceOver() ? 1 : 0;
}

std::int64_t NowUnixNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string UrlForReports(std::string_view URL) {
  const std::size_t scheme = URL.find("://");
  const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
  const std::size_t end = URL.find_first_of("/?#", start);
  const std::size_t at = URL.substr(0, end).rfind('@');
  if (at == std::string_view::npos || at < start) return std::string(URL);
  return std::string(URL.substr(0, start)) + std::string(URL.substr(at + 1));
}

THttpForwarder::THttpForwarder(THttpTarget Target, std::size_t Capacity, TReporter Report)
    : TQueuedOutlet("HTTP to " + UrlForReports(Target.URL), Capacity, std::move(Report)),
      FTarget(std::move(Target)) {
  // curl_global_init runs once per process, however many forwarders are built.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Start();
}

THttpForwarder::~THttpForwarder() { Stop(); }

void THttpForwarder::Run() {
  TCurl curl(curl_easy_init());
  TCurlList headers(curl_slist_append(nullptr, "Content-Type: application/json"));
  if (!curl || !headers) return Note("cannot set up an HTTP client; nothing is sent");
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, FTarget.URL.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  // Keeps curl from using signals for its time-outs, as required when it runs off the main thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A sender names the URL: no file:// uploads, no other scheme.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 2000L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 5000L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, DiscardBody);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, GiveUpAfterGrace);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, static_cast<const TQueuedOutlet*>(this));
  // Progress callbacks are off by default; without this line GiveUpAfterGrace would never be
  // called.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (!FTarget.ProxyServer.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXY, FTarget.ProxyServer.c_str());
    curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(FTarget.ProxyPort));
    if (!FTarget.ProxyUsername.empty()) {
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, FTarget.ProxyUsername.c_str());
      curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, FTarget.ProxyPassword.c_str());
    }
  } else {
    // Not the environment's proxy: the destination says there is none.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
  }
  bool failing = false;
  std::vector<TQuillmarMessage> batch;
  while (Next(batch, kHttpBatchRecords, kHttpBatchLinger)) {
    for (std::size_t from = 0; from < batch.size();) {
      // BuildOtlpLogs moves from past the records it packed, so each pass sends the next slice,
      // and from - first counts the records in this body.
      const std::size_t first = from;
      const std::string body = BuildOtlpLogs(batch, from, kHttpBatchBytes, NowUnixNanos());
      TPostResult result = Post(c, body);
      for (const auto delay : kRetryDelays) {
        if (result.Done() || !result.WorthRetry()) break;
        Note(result.Describe() + "; trying again");
        // When Pause returns false the retries end early, and the body is counted as lost.
        if (!Pause(delay)) break;
        result = Post(c, body);
      }
      if (result.Done() && failing) Note("delivering again");
      if (!result.Done()) CountLost(from - first, "endpoint " + result.Describe());
      // Carries the previous body's outcome forward, so "delivering again" is noted once, on the
      // first success after a failure.
      failing = !result.Done();
    }
    batch.clear();
  }
}

}  // namespace quillmar::dispatcher
