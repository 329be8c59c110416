// libcurl under the HTTP channel and the probe: one easy handle per transport so its connection
// is reused.
#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

#include "platform/remoting/HttpTransport.h"
#include "platform/remoting/ProxyRoute.h"
#include "platform/remoting/RemotingErrors.h"

namespace kavex::platform::remoting {

namespace {

// curl_global_init must run once, before any handle is created. call_once makes that single call
// happen even when transports are built on several threads.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State that AppendAnswer reaches through CURLOPT_WRITEDATA: the handle (to read the announced
// length), the body so far, the request's cap, and whether the cap was hit.
struct Answer {
  CURL* Handle = nullptr;
  std::string Body;
  std::size_t MaxBytes = 0;
  bool TooLarge = false;
};

std::size_t AppendAnswer(char* data, std::size_t size, std::size_t count, void* userData) {
  auto* answer = static_cast<Answer*>(userData);
  const std::size_t bytes = size * count;
  // A chunk that would pass the cap is refused whole, not cut. For example, with MaxBytes 1000 and
  // 900 bytes kept, a 200-byte chunk sets TooLarge.
  if (answer->Body.size() + bytes > answer->MaxBytes) {
    answer->TooLarge = true;
    return 0;  // makes libcurl stop the transfer
  }
  if (answer->Body.empty()) {
    // One allocation of the announced size instead of doubling through a large answer.
    curl_off_t announced = -1;
    // Only a positive announced length within the cap is reserved. An unknown length (-1) or an
    // oversized one leaves the string to grow normally.
    if (curl_easy_getinfo(answer->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
            CURLE_OK &&
        announced > 0 && static_cast<std::size_t>(announced) <= answer->MaxBytes) {
      answer->Body.reserve(static_cast<std::size_t>(announced));
    }
  }
  answer->Body.append(data, bytes);
  return bytes;
}

// Reports every byte as taken, so libcurl continues the transfer while the body is dropped.
std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Copies a string that libcurl allocated and then frees it; a null pointer gives empty text.
std::string TakeCurlText(char* text) {
  std::string result = text != nullptr ? text : "";
  curl_free(text);
  return result;
}

}  // namespace

// Splits a URL with libcurl's parser into scheme, lowercased host and port. The answer is nullopt
// for text that does not parse, lacks one of those parts, or uses a scheme other than http or
// https.
std::optional<THttpUrlParts> ParseHttpUrl(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), &curl_url_cleanup);
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  const bool ok = curl_url_get(parts.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                  curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                  curl_url_get(parts.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  THttpUrlParts result;
  // The parts are taken before ok is checked, so every string curl_url_get allocated is freed even
  // when a later part failed.
  result.Origin = {TakeCurlText(scheme), TakeCurlText(host), TakeCurlText(port)};
  if (!ok) return std::nullopt;
  if (result.Origin.Scheme != "http" && result.Origin.Scheme != "https") return std::nullopt;
  // Lowercasing lets origins compare equal regardless of case, so Example.COM matches example.com.
  for (char& c : result.Origin.Host) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  char* user = nullptr;
  char* password = nullptr;
  // Any answer other than "no user" or "no password" counts as credentials present. When a user is
  // found, the password is never asked for and stays null, which curl_free accepts.
  result.HasCredentials =
      curl_url_get(parts.get(), CURLUPART_USER, &user, 0) != CURLUE_NO_USER ||
      curl_url_get(parts.get(), CURLUPART_PASSWORD, &password, 0) != CURLUE_NO_PASSWORD;
  curl_free(user);
  curl_free(password);
  return result;
}

// Owns the easy handle, the fixed headers for posts, the proxy exception list and the error buffer
// that libcurl writes into. It lives as long as the transport, so the handle's connection can be
// reused.
struct THttpTransport::Impl {
  Impl() {
    InitCurlOnce();
    Handle = curl_easy_init();
    Headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    // No "Expect: 100-continue" pause before large bodies.
    Headers = curl_slist_append(Headers, "Expect:");
    // Frees whatever was created before raising; both free functions accept null.
    if (Handle == nullptr || Headers == nullptr) {
      curl_slist_free_all(Headers);
      curl_easy_cleanup(Handle);
      throw EROTransportError(0, "The HTTP channel could not be set up");
    }
  }
  ~Impl() {
    curl_slist_free_all(Headers);
    curl_easy_cleanup(Handle);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  CURL* Handle = nullptr;
  curl_slist* Headers = nullptr;
  // NoProxyList is read once, when the transport is built.
  std::string NoProxy = NoProxyList();
  char Error[CURL_ERROR_SIZE] = {};
};

THttpTransport::THttpTransport() : FImpl(std::make_unique<Impl>()) {}

THttpTransport::~THttpTransport() = default;

THttpResponse THttpTransport::Perform(const THttpRequest& request) {
  CURL* h = FImpl->Handle;
  Answer answer;
  answer.Handle = h;
  answer.MaxBytes = request.MaxAnswerBytes;
  // Cleared so that a message left from an earlier call is not taken for this call's failure.
  FImpl->Error[0] = '\0';

  // Every request sets its options afresh; the reset keeps the live connection for reuse.
  curl_easy_reset(h);
  curl_easy_setopt(h, CURLOPT_URL, request.URL.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (request.Post) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // POSTFIELDS keeps a pointer to the body rather than a copy, so request.Body must stay
    // unchanged until curl_easy_perform returns. The explicit size lets a body contain zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.Body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, FImpl->Headers);
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  // Redirects are never followed by libcurl itself.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  if (!request.UserAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, request.UserAgent.c_str());
  if (request.KeepBody) {
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendAnswer);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    // An announced size above the cap is refused before any of it is read.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxAnswerBytes));
  } else {
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBody);
  }
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, FImpl->Error);
  curl_easy_setopt(h, CURLOPT_NOPROXY, FImpl->NoProxy.c_str());
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.CAFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.CAFile.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.ConnectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.TimeoutMs);
  // A transfer that stays below 1 byte per second for StallTimeoutSeconds is aborted. A value of 0
  // or less sets no stall limit.
  if (request.StallTimeoutSeconds > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, request.StallTimeoutSeconds);
  }
  // libcurl sends a request again, unasked, when the kept-alive connection it went out on closes
  // before any answer; a new connection is never repeated that way.
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, request.FreshConnection ? 1L : 0L);

  const CURLcode result = curl_easy_perform(h);
  THttpResponse response;
  // Read even when the transfer failed, so a TooLarge or Failed response still carries any status
  // received (0 when none).
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.Status);
  // The cap is hit either when the callback refuses a chunk or when libcurl rejects the announced
  // size. Both are checked before the generic failure, because a refusal by the callback also
  // makes the transfer fail.
  if (answer.TooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    response.Outcome = THttpResponse::TOutcome::TooLarge;
    return response;
  }
  if (result != CURLE_OK) {
    response.Outcome = THttpResponse::TOutcome::Failed;
    // The detailed text in the error buffer is preferred over the generic text for the result
    // code.
    response.Failure = FImpl->Error[0] != '\0' ? FImpl->Error : curl_easy_strerror(result);
    return response;
  }
  response.Outcome = THttpResponse::TOutcome::Answered;
  response.Body = std::move(answer.Body);
  char* location = nullptr;
  // Because libcurl does not follow redirects here, CURLINFO_REDIRECT_URL gives the location the
  // answer named and leaves the decision to the caller.
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
    response.RedirectURL = location;
  }
  return response;
}

}  // namespace kavex::platform::remoting
