// libcurl behind the HTTP channel: one easy handle per channel so its connection is reused.
#include "platform/remoting/HttpChannel.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>

#include "platform/remoting/HttpProbe.h"
#include "platform/remoting/ProxyRoute.h"
#include "platform/remoting/RemotingErrors.h"

namespace kavex::platform::remoting {

namespace {

struct Answer {
  CURL* Handle = nullptr;
  std::string Body;
  bool TooLarge = false;
};

std::size_t AppendAnswer(char* data, std::size_t size, std::size_t count, void* userData) {
  auto* answer = static_cast<Answer*>(userData);
  const std::size_t bytes = size * count;
  if (answer->Body.size() + bytes > TROHTTPChannel::kMaxAnswerBytes) {
    answer->TooLarge = true;
    return 0;  // makes libcurl stop the transfer
  }
  if (answer->Body.empty()) {
    // One allocation of the announced size instead of doubling through a large answer.
    curl_off_t announced = -1;
    if (curl_easy_getinfo(answer->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
            CURLE_OK &&
        announced > 0 && static_cast<std::size_t>(announced) <= TROHTTPChannel::kMaxAnswerBytes) {
      answer->Body.reserve(static_cast<std::size_t>(announced));
    }
  }
  answer->Body.append(data, bytes);
  return bytes;
}

bool IsAcceptableURL(const std::string& url) {
  CURLU* parts = curl_url();
  if (parts == nullptr) return false;
  bool ok = curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  char* user = nullptr;
  char* password = nullptr;
  ok = ok && curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
       curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  if (ok) {
    const std::string s = scheme;
    ok = (s == "http" || s == "https") && host[0] != '\0' &&
         curl_url_get(parts, CURLUPART_USER, &user, 0) == CURLUE_NO_USER &&
         curl_url_get(parts, CURLUPART_PASSWORD, &password, 0) == CURLUE_NO_PASSWORD;
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(user);
  curl_free(password);
  curl_url_cleanup(parts);
  return ok;
}

}  // namespace

struct TROHTTPChannel::Connection {
  Connection() {
    InitCurlOnce();
    Handle = curl_easy_init();
    Headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    // No "Expect: 100-continue" pause before large bodies.
    Headers = curl_slist_append(Headers, "Expect:");
    if (Handle == nullptr || Headers == nullptr) {
      throw EROTransportError(0, "The HTTP channel could not be set up");
    }
  }
  ~Connection() {
    curl_slist_free_all(Headers);
    curl_easy_cleanup(Handle);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  CURL* Handle = nullptr;
  curl_slist* Headers = nullptr;
  std::string NoProxy = NoProxyList();
  char Error[CURL_ERROR_SIZE] = {};
};

TROHTTPChannel::TROHTTPChannel() : FConnection(std::make_unique<Connection>()) {}

TROHTTPChannel::TROHTTPChannel(const std::string& targetURL) : TROHTTPChannel() {
  SetTargetURL(targetURL);
}

TROHTTPChannel::~TROHTTPChannel() = default;

long TROHTTPChannel::ExchangeTimeoutMs(std::size_t requestBytes) const {
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long>::max());
  // There and back again: the request, and an answer of its size.
  const unsigned long long transferMs =
      static_cast<unsigned long long>(requestBytes) * 2 * 1000 / kSlowLinkBytesPerSecond;
  const unsigned long long total = static_cast<unsigned long long>(FTimeoutMs) + transferMs;
  return static_cast<long>(std::min(total, kMax));
}

void TROHTTPChannel::SetTargetURL(const std::string& url) {
  if (!IsAcceptableURL(url)) {
    throw EROTransportError(0, "'" + url + "' is not an http or https URL of a host");
  }
  FTargetURL = url;
}

std::string TROHTTPChannel::Exchange(const std::string& request, int& httpStatus) {
  httpStatus = 0;
  if (FTargetURL.empty()) throw EROTransportError(0, "The channel has no target URL");
  CURL* h = FConnection->Handle;
  Answer answer;
  answer.Handle = h;
  FConnection->Error[0] = '\0';

  // Every call sets its options afresh; the reset keeps the live connection for reuse.
  curl_easy_reset(h);
  curl_easy_setopt(h, CURLOPT_URL, FTargetURL.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, FConnection->Headers);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Kavex Plenwise remoting");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendAnswer);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, FConnection->Error);
  curl_easy_setopt(h, CURLOPT_NOPROXY, FConnection->NoProxy.c_str());
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!FCAFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, FCAFile.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, FConnectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ExchangeTimeoutMs(request.size()));
  // An announced size above the cap is refused before any of it is read.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, FStallTimeoutSeconds);
  // libcurl sends a request again, unasked, when the kept-alive connection it went out on closes
  // before any answer; a new connection is never repeated that way.
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, CurrentCallRepeat() == TROCallRepeat::Never ? 1L : 0L);

  const CURLcode result = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  httpStatus = static_cast<int>(status);
  if (answer.TooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    throw EROTransportError(httpStatus, "The server's answer is larger than the channel takes");
  }
  if (result != CURLE_OK) {
    const std::string reason =
        FConnection->Error[0] != '\0' ? FConnection->Error : curl_easy_strerror(result);
    throw EROTransportError(httpStatus, "No answer from " + FTargetURL + ": " + reason);
  }
  return std::move(answer.Body);
}

}  // namespace kavex::platform::remoting
