// One POST of ready bytes through libcurl: the peer of a call through the proxies.
#pragma once

#include <curl/curl.h>

#include <string>

namespace kavex::bench {

// Posts to one URL with a reused libcurl handle and the HTTP channel's headers.
class TRawPost {
 public:
  explicit TRawPost(const std::string& url);
  ~TRawPost();
  TRawPost(const TRawPost&) = delete;
  TRawPost& operator=(const TRawPost&) = delete;

  // The answer's body; empty when the exchange failed or the status was not 200.
  std::string Post(const std::string& body);

 private:
  CURL* FCurl;
  curl_slist* FHeaders;
};

}  // namespace kavex::bench
