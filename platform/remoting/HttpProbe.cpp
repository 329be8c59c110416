#include "platform/remoting/HttpProbe.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/remoting/ProxyRoute.h"

namespace kavex::platform::remoting {

namespace {

constexpr int kMaxRedirects = 10;

std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

struct TOrigin {
  std::string Scheme;
  std::string Host;
  std::string Port;
  bool operator==(const TOrigin&) const = default;
};

std::string TakeCurlText(char* text) {
  std::string result = text != nullptr ? text : "";
  curl_free(text);
  return result;
}

// Scheme, host and port (the scheme's own when none is written) of an absolute URL.
std::optional<TOrigin> OriginOf(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), &curl_url_cleanup);
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  const bool ok = curl_url_get(parts.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                  curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                  curl_url_get(parts.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  TOrigin origin{TakeCurlText(scheme), TakeCurlText(host), TakeCurlText(port)};
  if (!ok) return std::nullopt;
  for (char& c : origin.Host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return origin;
}

}  // namespace

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long ProbeHttpStatus(const std::string& url, const THttpProbeOptions& options) {
  InitCurlOnce();
  const std::optional<TOrigin> asked = OriginOf(url);
  if (!asked || (asked->Scheme != "http" && asked->Scheme != "https")) return 0;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return 0;
  CURL* h = curl.get();
  const std::string noProxy = NoProxyList();
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.ConnectTimeoutMs);
  // Redirects are followed here, one checked hop at a time, never by libcurl itself.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOPROXY, noProxy.c_str());
  if (!options.UserAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, options.UserAgent.c_str());
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.CAFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.CAFile.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBody);

  // libcurl has no separate response time-out: the whole probe, redirects included, gets both.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() +
      std::chrono::milliseconds(options.ConnectTimeoutMs + options.ResponseTimeoutMs);
  std::string current = url;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    curl_easy_setopt(h, CURLOPT_URL, current.c_str());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    if (curl_easy_perform(h) != CURLE_OK) return 0;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr)
      return status;
    // An answer from elsewhere says nothing about this server, and must not choose its scheme.
    const std::string next = location;
    if (OriginOf(next) != asked) return 0;
    current = next;
  }
  return 0;
}

}  // namespace kavex::platform::remoting
