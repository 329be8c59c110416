// TEndPointHelper: the process-wide probe of whether the server answers over HTTP or HTTPS.
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/windows/registry/Registry.h"
#include "src/server/untAppServer.h"

namespace kavex {

std::string TEndPointHelper::EndPointHost;
std::string TEndPointHelper::EndPointPort;
bool TEndPointHelper::HttpAvailable = false;
bool TEndPointHelper::HttpsAvailable = false;

namespace {

constexpr long kConnectTimeoutMs = 1000;
constexpr long kResponseTimeoutMs = 1000;
constexpr const char* kUserAgent = "KavexPlenwiseOutlookAddin/1.0 (Kavex Plenwise)";
constexpr std::string_view kSettingsKey = "\\Software\\Kavex\\KavexOffice";

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

// One GET of url without a path; true when the final answer (after redirects) is status 200.
// Certificates are verified (chain, host name, dates) against the system store or the CA file.
bool Probe(const std::string& url) {
  EnsureCurlInitialised();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return false;
  CURL* h = curl.get();
  const std::string caFile = TEndPointHelper::CAFile();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  // libcurl has no separate response time-out: the whole exchange gets connect + response time.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, kConnectTimeoutMs + kResponseTimeoutMs);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBody);
  if (curl_easy_perform(h) != CURLE_OK) return false;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return status == 200;
}

}  // namespace

std::string TEndPointHelper::GetEndPointInfo() {
  const std::string port = Trim(EndPointPort);
  if (EndPointPort.empty() || port == "80" || port == "443") return EndPointHost;
  return EndPointHost + ":" + EndPointPort;
}

void TEndPointHelper::TryHTTP() {
  HttpAvailable = false;
  HttpAvailable = Probe("http://" + GetEndPointInfo());
}

void TEndPointHelper::TryHTTPS() {
  HttpsAvailable = false;
  HttpsAvailable = Probe("https://" + GetEndPointInfo());
}

std::string TEndPointHelper::SelectBaseURL(const std::string& pHost, const std::string& pPort) {
  EndPointHost = pHost;
  EndPointPort = pPort;
  if (!HttpAvailable && !HttpsAvailable) TryHTTP();
  if (HttpAvailable) return "http://" + GetEndPointInfo();
  TryHTTPS();
  if (HttpsAvailable) return "https://" + GetEndPointInfo();
  return {};
}

std::string TEndPointHelper::CAFile() {
  platform::windows::TRegistry reg;
  if (!reg.OpenKeyReadOnly(kSettingsKey)) return {};
  try {
    return reg.ReadString("CAFile");
  } catch (const std::exception&) {
    return {};  // a value of another type counts as no setting
  }
}

void TEndPointHelper::ResetForTesting() {
  EndPointHost.clear();
  EndPointPort.clear();
  HttpAvailable = false;
  HttpsAvailable = false;
}

}  // namespace kavex
