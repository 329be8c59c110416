// The endpoint settings code ("kavexlawikavex://...") the Settings dialog accepts.
#pragma once

#include <string>

#include "runtime/FormatSettings.h"

namespace kavex::appserver {

inline constexpr std::string_view kEndpointSettingsPrefix = "kavexlawikavex://";
inline constexpr char kEndpointFieldSeparator = '\x03';

struct TEndpointSettings {
  std::string User, Password, Host, Port;
  std::string Expires;  // date and time in the user's locale format
};

// Fields 0 to 6 joined by U+0003, in the ANSI code page, AES with key (32 bytes) and a fresh
// random vector, base64url. Raises std::invalid_argument for an expiry that is not a date and
// time in settings' format, a port that is not a number, or a field holding the separator.
std::string MakeEndpointSettingsCode(const TEndpointSettings& fields, const std::string& key,
                                     const platform::windows::TFormatSettings& settings);

}  // namespace kavex::appserver
