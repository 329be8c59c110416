// WinHTTP under the HTTP channel and the probe: one session per transport so its connections are
// pooled and reused; a storing call gets a session of its own.
#include <windows.h>
// winhttp.h and wincrypt.h need the types of windows.h first.
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/remoting/HttpTransport.h"
#include "platform/remoting/RemotingErrors.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::remoting {

namespace {

using windows::Utf8Text;
using windows::WideText;
using Clock = std::chrono::steady_clock;

class THandle {
 public:
  explicit THandle(HINTERNET handle = nullptr) : FHandle(handle) {}
  ~THandle() {
    if (FHandle != nullptr) WinHttpCloseHandle(FHandle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  THandle(THandle&& other) noexcept : FHandle(std::exchange(other.FHandle, nullptr)) {}
  THandle& operator=(THandle&& other) noexcept {
    std::swap(FHandle, other.FHandle);
    return *this;
  }
  HINTERNET Get() const { return FHandle; }
  explicit operator bool() const { return FHandle != nullptr; }

 private:
  HINTERNET FHandle;
};

struct TCertificateStore {
  HCERTSTORE Store = nullptr;
  ~TCertificateStore() {
    if (Store != nullptr) CertCloseStore(Store, 0);
  }
};

// Whether a request that failed so, before any answer came, may have gone out on a kept-alive
// connection the server had already closed.
bool MayHaveMetAClosedConnection(DWORD error) {
  return error == ERROR_WINHTTP_CONNECTION_ERROR || error == ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
}

// The words of libcurl's messages for the failures a caller tells apart.
std::string FailureText(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
      return "Operation timed out";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "Could not connect to server";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "Could not resolve host";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "Connection closed before an answer";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "The server's answer is no HTTP";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      return "SSL certificate problem: the server's certificate was not accepted (WinHTTP error " +
             std::to_string(error) + ")";
    // Wine reports a certificate it refused so, the reason lost.
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return "SSL connect error: no secure channel was set up (WinHTTP error " +
             std::to_string(error) + ")";
    default:
      return "WinHTTP error " + std::to_string(error);
  }
}

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]" || host == "::1";
}

// The certificates of a PEM file in a memory store; nullptr when none could be read.
HCERTSTORE ReadCertificates(const std::string& pemFile) {
  std::ifstream in(PathFromUtf8(pemFile), std::ios::binary);
  if (!in) return nullptr;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (store == nullptr) return nullptr;
  static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  int added = 0;
  for (std::size_t begin = text.find("-----BEGIN CERTIFICATE-----"); begin != std::string::npos;
       begin = text.find("-----BEGIN CERTIFICATE-----", begin)) {
    const std::size_t end = text.find(kEnd, begin);
    if (end == std::string::npos) break;
    const std::string block = text.substr(begin, end + kEnd.size() - begin);
    DWORD size = 0;
    if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                             CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      std::string der(size, '\0');
      if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                               CRYPT_STRING_BASE64HEADER, reinterpret_cast<BYTE*>(der.data()),
                               &size, nullptr, nullptr) &&
          CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                           reinterpret_cast<const BYTE*>(der.data()), size,
                                           CERT_STORE_ADD_ALWAYS, nullptr)) {
        ++added;
      }
    }
    begin = end + kEnd.size();
  }
  if (added == 0) {
    CertCloseStore(store, 0);
    return nullptr;
  }
  return store;
}

// With a CA file WinHTTP is told to let an unknown root pass (names and dates it still checks);
// the chain must then end in a certificate of the file, or be trusted by the system anyway.
bool ChainEndsInCAFile(HINTERNET request, HCERTSTORE trusted) {
  PCCERT_CONTEXT server = nullptr;
  DWORD size = sizeof server;
  if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) ||
      server == nullptr) {
    return false;
  }
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  bool ok = false;
  if (CertGetCertificateChain(nullptr, server, nullptr, trusted, &para, 0, nullptr, &chain) &&
      chain != nullptr && chain->cChain > 0) {
    const DWORD errors = chain->TrustStatus.dwErrorStatus;
    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    const PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
    const bool rootInFile =
        CertFindCertificateInStore(trusted, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, root,
                                   nullptr) != nullptr;
    ok = errors == CERT_TRUST_NO_ERROR ||
         ((errors & ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT)) == 0 && rootInFile);
  }
  if (chain != nullptr) CertFreeCertificateChain(chain);
  CertFreeCertificateContext(server);
  return ok;
}

// The absolute form of a Location header's URL, read against the URL it answered.
std::string ResolveLocation(const std::string& base, const std::string& location) {
  const auto startsWith = [&](std::string_view prefix) {
    if (location.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), location.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
  };
  if (startsWith("http://") || startsWith("https://")) return location;
  const std::size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return location;
  if (startsWith("//")) return base.substr(0, schemeEnd + 1) + location;
  const std::size_t pathStart = base.find('/', schemeEnd + 3);
  const std::string origin = base.substr(0, pathStart);
  if (startsWith("/")) return origin + location;
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  path = path.substr(0, path.find_first_of("?#"));
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

long QueryNumber(HINTERNET request, DWORD what) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (!WinHttpQueryHeaders(request, what | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &value, &size, WINHTTP_NO_HEADER_INDEX)) {
    return -1;
  }
  return static_cast<long>(value);
}

unsigned long long QueryContentLength(HINTERNET request, bool& known) {
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  known = WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                              text, &size, WINHTTP_NO_HEADER_INDEX) != FALSE;
  return known ? std::wcstoull(text, nullptr, 10) : 0;
}

std::string QueryLocation(HINTERNET request) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                      WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                           text.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  return Utf8Text(text);
}

int ClampMs(long long ms) { return static_cast<int>(std::clamp<long long>(ms, 1, 0x7fffffff)); }

}  // namespace

std::optional<THttpUrlParts> ParseHttpUrl(const std::string& url) {
  const std::wstring wide = WideText(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUserNameLength = static_cast<DWORD>(-1);
  parts.dwPasswordLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (wide.empty() || !WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
    return std::nullopt;
  }
  THttpUrlParts result;
  if (parts.nScheme == INTERNET_SCHEME_HTTP) {
    result.Origin.Scheme = "http";
  } else if (parts.nScheme == INTERNET_SCHEME_HTTPS) {
    result.Origin.Scheme = "https";
  } else {
    return std::nullopt;
  }
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  for (wchar_t& c : host) c = static_cast<wchar_t>(std::towlower(c));
  result.Origin.Host = Utf8Text(host);
  result.Origin.Port = std::to_string(parts.nPort);
  result.HasCredentials = parts.lpszUserName != nullptr && parts.dwUserNameLength > 0;
  result.HasCredentials =
      result.HasCredentials || (parts.lpszPassword != nullptr && parts.dwPasswordLength > 0);
  // WinHTTP reads "http://user@host" with an empty name as no name; an '@' before the path is one.
  const std::size_t authority = url.find("://");
  if (authority != std::string::npos) {
    const std::size_t end = url.find_first_of("/?#", authority + 3);
    if (url.substr(authority + 3, end - (authority + 3)).find('@') != std::string::npos) {
      result.HasCredentials = true;
    }
  }
  return result;
}

struct THttpTransport::Impl {
  THandle Session;
  std::string SessionAgent;

  static THandle OpenSession(const std::string& userAgent) {
    const std::wstring agent = WideText(userAgent);
    THandle session(WinHttpOpen(userAgent.empty() ? nullptr : agent.c_str(),
                                WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) throw EROTransportError(0, "The HTTP channel could not be set up");
    return session;
  }

  // The kept session, opened for the request's user agent.
  HINTERNET SessionFor(const std::string& userAgent) {
    if (!Session || SessionAgent != userAgent) {
      Session = OpenSession(userAgent);
      SessionAgent = userAgent;
    }
    return Session.Get();
  }

  // One attempt within the whole exchange's deadline; fresh: on a session of its own, its
  // connection not kept. error: WinHTTP's, when it failed.
  THttpResponse PerformOnce(const THttpRequest& request, bool fresh, Clock::time_point deadline,
                            DWORD& error);
};

THttpTransport::THttpTransport() : FImpl(std::make_unique<Impl>()) {
  FImpl->Session = Impl::OpenSession({});
}

THttpTransport::~THttpTransport() = default;

THttpResponse THttpTransport::Perform(const THttpRequest& request) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(request.TimeoutMs);
  DWORD error = 0;
  THttpResponse response = FImpl->PerformOnce(request, request.FreshConnection, deadline, error);
  // Windows' WinHTTP sends such a request again by itself; Wine's does not. The caller allowed
  // a repeat (no FreshConnection), so it goes once more, on a connection of its own.
  if (!request.FreshConnection && response.Outcome == THttpResponse::TOutcome::Failed &&
      response.Status == 0 && MayHaveMetAClosedConnection(error) && Clock::now() < deadline) {
    response = FImpl->PerformOnce(request, true, deadline, error);
  }
  return response;
}

THttpResponse THttpTransport::Impl::PerformOnce(const THttpRequest& request, bool fresh,
                                                Clock::time_point deadline, DWORD& error) {
  THttpResponse response;
  const auto fail = [&](DWORD failure) {
    error = failure;
    response.Outcome = THttpResponse::TOutcome::Failed;
    response.Failure = FailureText(failure);
    return response;
  };
  const auto leftMs = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  };

  const std::optional<THttpUrlParts> url = ParseHttpUrl(request.URL);
  if (!url) {
    response.Failure = "URL using bad/illegal format or missing URL";
    return response;
  }
  const std::wstring wide = WideText(request.URL);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
    return fail(GetLastError());
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
  object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (object.empty()) object = L"/";
  const bool https = parts.nScheme == INTERNET_SCHEME_HTTPS;

  // A request that must not be repeated by WinHTTP goes out on a session of its own: no pooled
  // connection exists there for it to go out on and find closed.
  THandle ownSession;
  HINTERNET session = nullptr;
  if (fresh) {
    ownSession = OpenSession(request.UserAgent);
    session = ownSession.Get();
  } else {
    session = SessionFor(request.UserAgent);
  }
  const THandle connection(WinHttpConnect(session, host.c_str(), parts.nPort, 0));
  if (!connection) return fail(GetLastError());
  const THandle handle(WinHttpOpenRequest(
      connection.Get(), request.Post ? L"POST" : L"GET", object.c_str(), nullptr,
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, https ? WINHTTP_FLAG_SECURE : 0));
  if (!handle) return fail(GetLastError());
  HINTERNET h = handle.Get();

  // Redirects are never followed by WinHTTP itself, and no cookie is kept between requests.
  DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
  if (fresh) features |= WINHTTP_DISABLE_KEEP_ALIVE;
  WinHttpSetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
  if (IsLoopbackHost(url->Origin.Host)) {
    WINHTTP_PROXY_INFO direct{};
    direct.dwAccessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
    WinHttpSetOption(h, WINHTTP_OPTION_PROXY, &direct, sizeof direct);
  }
  // WinHTTP has time-outs per step only; the whole exchange's is kept here, between the steps.
  const int connectMs = ClampMs(std::min<long long>(request.ConnectTimeoutMs, leftMs()));
  const long long stallMs =
      request.StallTimeoutSeconds > 0 ? request.StallTimeoutSeconds * 1000LL : leftMs();
  const auto stepMs = [&] { return ClampMs(std::min<long long>(stallMs, leftMs())); };
  WinHttpSetTimeouts(h, connectMs, connectMs, stepMs(), stepMs());

  TCertificateStore trusted;
  if (https && !request.CAFile.empty()) {
    trusted.Store = ReadCertificates(request.CAFile);
    if (trusted.Store == nullptr) {
      response.Failure = "error setting certificate file: " + request.CAFile;
      return response;
    }
    DWORD flags = 0;
    DWORD size = sizeof flags;
    WinHttpQueryOption(h, WINHTTP_OPTION_SECURITY_FLAGS, &flags, &size);
    flags |= SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    WinHttpSetOption(h, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
  }

  // The head goes first; the body follows only once the server's certificate is accepted.
  const wchar_t* headers = request.Post ? L"Content-Type: application/octet-stream\r\n" : nullptr;
  const auto bodySize = static_cast<DWORD>(request.Post ? request.Body.size() : 0);
  if (!WinHttpSendRequest(h, headers, headers != nullptr ? static_cast<DWORD>(-1L) : 0,
                          WINHTTP_NO_REQUEST_DATA, 0, bodySize, 0)) {
    return fail(GetLastError());
  }
  if (trusted.Store != nullptr && !ChainEndsInCAFile(h, trusted.Store)) {
    response.Failure =
        "SSL certificate problem: the server's certificate chain does not end in the CA file";
    return response;
  }
  for (std::size_t sent = 0; sent < request.Body.size();) {
    if (leftMs() <= 0) return fail(ERROR_WINHTTP_TIMEOUT);
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(request.Body.size() - sent, 1 << 20));
    DWORD written = 0;
    if (!WinHttpWriteData(h, request.Body.data() + sent, chunk, &written)) {
      return fail(GetLastError());
    }
    sent += written;
  }
  if (!WinHttpReceiveResponse(h, nullptr)) return fail(GetLastError());
  response.Status = std::max(0L, QueryNumber(h, WINHTTP_QUERY_STATUS_CODE));
  if (response.Status >= 300 && response.Status < 400) {
    const std::string location = QueryLocation(h);
    if (!location.empty()) response.RedirectURL = ResolveLocation(request.URL, location);
  }
  if (!request.KeepBody) {
    response.Outcome = THttpResponse::TOutcome::Answered;
    return response;
  }
  // An announced size above the cap is refused before any of it is read.
  bool announced = false;
  const unsigned long long length = QueryContentLength(h, announced);
  if (announced && length > request.MaxAnswerBytes) {
    response.Outcome = THttpResponse::TOutcome::TooLarge;
    return response;
  }
  if (announced) response.Body.reserve(static_cast<std::size_t>(length));
  char buffer[64 * 1024];
  for (;;) {
    if (leftMs() <= 0) {
      response.Failure = "Operation timed out after " + std::to_string(request.TimeoutMs) +
                         " milliseconds with " + std::to_string(response.Body.size()) +
                         " bytes received";
      return response;
    }
    DWORD step = static_cast<DWORD>(stepMs());
    WinHttpSetOption(h, WINHTTP_OPTION_RECEIVE_TIMEOUT, &step, sizeof step);
    // Only what has come is read: a read of a whole buffer waits for all of it, however slowly
    // it trickles in.
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(h, &available)) return fail(GetLastError());
    if (available == 0) break;
    DWORD read = 0;
    if (!WinHttpReadData(h, buffer, std::min<DWORD>(available, sizeof buffer), &read)) {
      return fail(GetLastError());
    }
    if (read == 0) break;
    if (response.Body.size() + read > request.MaxAnswerBytes) {
      response.Outcome = THttpResponse::TOutcome::TooLarge;
      return response;
    }
    response.Body.append(buffer, read);
  }
  response.Outcome = THttpResponse::TOutcome::Answered;
  return response;
}

}  // namespace kavex::platform::remoting
