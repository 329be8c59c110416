#include "platform/remoting/HttpProbe.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kavex::platform::remoting {

namespace {

std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long ProbeHttpStatus(const std::string& url, const THttpProbeOptions& options) {
  InitCurlOnce();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return 0;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.ConnectTimeoutMs);
  // libcurl has no separate response time-out: the whole exchange gets both times.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.ConnectTimeoutMs + options.ResponseTimeoutMs);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (!options.UserAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, options.UserAgent.c_str());
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.CAFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.CAFile.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBody);
  if (curl_easy_perform(h) != CURLE_OK) return 0;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace kavex::platform::remoting
