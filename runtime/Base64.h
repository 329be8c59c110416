// base64 (RFC 4648 section 4) and base64url (section 5) over byte strings.
#pragma once

#include <string>
#include <string_view>

namespace kavex {

// Bytes are held in std::string. Decoding is strict: no white space, padding only at the end;
// any other text raises EConvertError.

std::string Base64Encode(std::string_view bytes);
std::string Base64Decode(std::string_view text);

// base64url is written without padding; reading accepts it with or without padding.
std::string Base64UrlEncode(std::string_view bytes);
std::string Base64UrlDecode(std::string_view text);

// The endpoint settings code's conversion: "-" to "+", "_" to "/", then "==" when the length
// modulo 4 is 2 and "=" when it is 3. A length of 4n+1 gets no padding, so decoding then fails.
std::string Base64UrlToBase64(std::string_view text);

}  // namespace kavex
