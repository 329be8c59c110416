// TEndPointHelper: the process-wide probe of whether the server answers over HTTP or HTTPS.
#include "platform/remoting/HttpProbe.h"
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

// True when the final answer, after redirects within the asked origin, is status 200.
// Certificates are verified (chain, host name, dates) against the system store or the CA file.
bool Probe(const std::string& url) {
  platform::remoting::THttpProbeOptions options;
  options.ConnectTimeoutMs = kConnectTimeoutMs;
  options.ResponseTimeoutMs = kResponseTimeoutMs;
  options.UserAgent = kUserAgent;
  options.CAFile = TEndPointHelper::CAFile();
  return platform::remoting::ProbeHttpStatus(url, options) == 200;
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
  // HTTPS first: plain HTTP only where HTTPS does not answer at this selection, so no one who
  // answers a plain probe once can put the later calls, passwords included, on HTTP.
  if (!HttpsAvailable) TryHTTPS();
  if (HttpsAvailable) return "https://" + GetEndPointInfo();
  TryHTTP();
  if (HttpAvailable) return "http://" + GetEndPointInfo();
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
