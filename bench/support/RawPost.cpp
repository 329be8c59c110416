// The libcurl handle and headers of the raw POST.
#include "bench/support/RawPost.h"

namespace kavex::bench {
namespace {

// Appends each chunk to the string passed as CURLOPT_WRITEDATA; it returns the full byte count,
// because libcurl aborts the transfer on any other value.
size_t Collect(char* data, size_t size, size_t count, void* answer) {
  static_cast<std::string*>(answer)->append(data, size * count);
  return size * count;
}

}  // namespace

TRawPost::TRawPost(const std::string& url) : FCurl(curl_easy_init()) {
  FHeaders = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
  // An empty Expect header stops libcurl from sending "Expect: 100-continue" and waiting for the
  // reply before a large body.
  FHeaders = curl_slist_append(FHeaders, "Expect:");
  curl_easy_setopt(FCurl, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals, which a multithreaded bench needs.
  curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FHeaders);
  // Bypasses any proxy set in the environment, so loopback requests go straight to the server.
  curl_easy_setopt(FCurl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, &Collect);
}

TRawPost::~TRawPost() {
  curl_slist_free_all(FHeaders);
  curl_easy_cleanup(FCurl);
}

std::string TRawPost::Post(const std::string& body) {
  std::string answer;
  // libcurl does not copy this body; body outlives curl_easy_perform here, and the explicit size
  // allows NUL bytes.
  curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // Set on every call because answer is local to it.
  curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &answer);
  long status = 0;
  // A transport failure returns empty, the same result as a status other than 200.
  if (curl_easy_perform(FCurl) != CURLE_OK) return {};
  curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &status);
  return status == 200 ? answer : std::string();
}

}  // namespace kavex::bench
