// The endpoint settings code ("kavexlawikavex://..."): decoding and the check before it is taken
// over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/DateTime.h"

namespace kavex {

namespace platform::windows {
struct TFormatSettings;
}

inline constexpr std::string_view kEndPointSettingsPrefix = "kavexlawikavex://";
inline constexpr char kEndPointSettingsSeparator = '\x03';

// The fields of the text after the prefix: base64url to base64, base64, AES with the endpoint
// settings key (32 bytes), ANSI text split at U+0003; each field returned as UTF-8. Raises
// EConvertError for text that is not base64 and an error for a key that is not 32 bytes.
std::vector<std::string> DecodeEndPointSettings(std::string_view text, std::string_view key);

enum class TEndPointCodeStatus {
  ecsNotACode,  // empty or without the prefix: nothing happens
  ecsInvalid,   // does not decode, fewer than seven fields, or an expiry that is no date and time
  ecsExpired,   // the expiry is not after the current local time
  ecsValid,
};

struct TEndPointCode {
  TEndPointCodeStatus Status = TEndPointCodeStatus::ecsNotACode;
  std::string Reason;  // why it was refused (never holds a field's content)
  // Fields 1 to 4; set only when Status is ecsValid.
  std::string User, Password, Host, Port;
};

// Checks a pasted text (trimmed first; the prefix compared with case) against the key, the user's
// locale format for the expiry (field 6) and the current local time pNow.
TEndPointCode CheckEndPointSettingsCode(std::string_view pasted, std::string_view key,
                                        const platform::windows::TFormatSettings& settings,
                                        TDateTime pNow);
// The same with the endpoint settings key of the shared secrets, the user's locale and now; a
// missing key makes the code ecsInvalid.
TEndPointCode CheckEndPointSettingsCode(std::string_view pasted);

}  // namespace kavex
