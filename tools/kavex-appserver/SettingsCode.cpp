// Building the endpoint settings code with the shared AES unit and base64url.
#include "tools/kavex-appserver/SettingsCode.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "runtime/AnsiText.h"
#include "runtime/Base64.h"
#include "runtime/DateTimeParse.h"
#include "src/shared/untAESEncryption.h"

namespace kavex::appserver {

std::string MakeEndpointSettingsCode(const TEndpointSettings& fields, const std::string& key,
                                     const platform::windows::TFormatSettings& settings) {
  TDateTime expires = 0;
  if (!TryStrToDateTimeLocale(fields.Expires, settings, expires))
    throw std::invalid_argument("the expiry '" + fields.Expires +
                                "' is not a date and time in the user's format (" +
                                settings.ShortDateFormat + " " + settings.LongTimeFormat + ")");
  // The five-digit cap keeps std::stoi from overflowing, so "65536" fails only the range test.
  // Leading zeros pass, so "080" reads as 80.
  if (fields.Port.empty() || fields.Port.size() > 5 ||
      fields.Port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(fields.Port) > 65535)
    throw std::invalid_argument("the port '" + fields.Port + "' is not a port number");
  if (fields.Host.empty()) throw std::invalid_argument("the host is empty");
  // Fields 0 and 5 are always empty. For example, user a, password b, host h, port 80 and expiry e
  // join as "", a, b, h, 80, "", e, with six separators in all.
  const std::string parts[] = {"",          fields.User, fields.Password, fields.Host,
                               fields.Port, "",          fields.Expires};
  std::string plain;
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    if (parts[i].find(kEndpointFieldSeparator) != std::string::npos)
      throw std::invalid_argument("a field holds the separator character U+0003");
    if (i > 0) plain += kEndpointFieldSeparator;
    plain += parts[i];
  }
  // The vector is one AES block of random bytes drawn fresh on each call, so two codes made from
  // the same fields differ. RAND_bytes reports success only by returning 1.
  std::string iv(kAESBlockSize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), static_cast<int>(iv.size())) != 1)
    throw std::runtime_error("no cryptographic random bytes available");
  // The joined text is converted from UTF-8 to the ANSI code page before encryption. The cipher
  // bytes are then base64url-encoded and placed behind the prefix.
  return std::string(kEndpointSettingsPrefix) +
         Base64UrlEncode(EncryptAESString(Utf8ToAnsi(plain), key, iv));
}

}  // namespace kavex::appserver
