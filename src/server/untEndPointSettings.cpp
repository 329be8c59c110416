// Decoding and checking endpoint settings codes; a refused code changes nothing.
#include "src/server/untEndPointSettings.h"

#include "platform/windows/system/LocaleFormat.h"
#include "runtime/AnsiText.h"
#include "runtime/Base64.h"
#include "runtime/DateTimeParse.h"
#include "src/server/untServerSecrets.h"
#include "src/shared/untAESEncryption.h"

namespace kavex {
namespace {

// Seven fields are required and extra fields are accepted. Only fields 1 to 4 and 6 are read.
constexpr std::size_t kFieldCount = 7;

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

TEndPointCode Refused(TEndPointCodeStatus status, std::string reason) {
  TEndPointCode code;
  code.Status = status;
  code.Reason = std::move(reason);
  return code;
}

}  // namespace

// Steps: base64url to base64, decode to bytes, AES-decrypt with key, split on the separator, then
// convert each field from ANSI to UTF-8.
std::vector<std::string> DecodeEndPointSettings(std::string_view text, std::string_view key) {
  const std::string plain = DecryptAESString(Base64Decode(Base64UrlToBase64(text)), key);
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    // When no separator is left, end is npos and the substring takes the rest. Two separators give
    // three fields, and a trailing separator gives an empty last field.
    const std::size_t end = plain.find(kEndPointSettingsSeparator, start);
    fields.push_back(AnsiToUtf8(std::string_view(plain).substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

TEndPointCode CheckEndPointSettingsCode(std::string_view pasted, std::string_view key,
                                        const platform::windows::TFormatSettings& settings,
                                        TDateTime pNow) {
  const std::string_view text = Trim(pasted);
  if (text.empty() || text.substr(0, kEndPointSettingsPrefix.size()) != kEndPointSettingsPrefix)
    return Refused(TEndPointCodeStatus::ecsNotACode, "not an endpoint settings code");
  std::vector<std::string> fields;
  try {
    // Any std::exception from decoding or decryption counts as a code that does not decode.
    fields = DecodeEndPointSettings(text.substr(kEndPointSettingsPrefix.size()), key);
  } catch (const std::exception&) {
    return Refused(TEndPointCodeStatus::ecsInvalid, "the code does not decode");
  }
  if (fields.size() < kFieldCount)
    return Refused(TEndPointCodeStatus::ecsInvalid,
                   "the code holds " + std::to_string(fields.size()) + " fields, not " +
                       std::to_string(kFieldCount));
  TDateTime expires = 0;
  // The expiry is parsed with the given locale's date and time format.
  if (!TryStrToDateTimeLocale(fields[6], settings, expires))
    return Refused(TEndPointCodeStatus::ecsInvalid, "the code's expiry is not a date and time");
  // A code whose expiry equals pNow is already expired.
  if (!(pNow < expires)) return Refused(TEndPointCodeStatus::ecsExpired, "the code has expired");
  TEndPointCode code;
  code.Status = TEndPointCodeStatus::ecsValid;
  code.User = fields[1];
  code.Password = fields[2];
  code.Host = fields[3];
  code.Port = fields[4];
  return code;
}

// The prefix is checked before the key is read, so pasted text that is not a code never needs the
// secret.
TEndPointCode CheckEndPointSettingsCode(std::string_view pasted) {
  const std::string_view text = Trim(pasted);
  if (text.empty() || text.substr(0, kEndPointSettingsPrefix.size()) != kEndPointSettingsPrefix)
    return Refused(TEndPointCodeStatus::ecsNotACode, "not an endpoint settings code");
  std::string key;
  try {
    key = ReadEndpointSettingsKey();
  } catch (const EServerSecretMissing& e) {
    return Refused(TEndPointCodeStatus::ecsInvalid, e.what());
  }
  // The local format settings and the current time are passed into the testable overload.
  return CheckEndPointSettingsCode(text, key, platform::windows::GetFormatSettings(), Now());
}

}  // namespace kavex
