// Building and reading Outlook's MAPI schema names.
#include "platform/outlook/SchemaName.h"

#include <cctype>
#include <cstdio>

namespace kavex::platform::outlook {

namespace {

// Casts to unsigned char first, since std::isxdigit is undefined for negative values other than
// EOF, which a char above 0x7F would give.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::optional<std::uint32_t> parseHex(std::string_view digits) {
  // Eight hexadecimal digits fill 32 bits, so this length check is what keeps value * 16 from
  // wrapping. An empty text is refused rather than read as 0, and a sign or "0x" prefix fails the
  // digit test.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (!isHex(c)) return std::nullopt;
    // Digits map to 0-9 and letters of either case to 10-15, e.g. 'b' becomes 'B' - 'A' + 10 = 11.
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// "{8-4-4-4-12}" in any letter case, answered in upper case.
std::optional<std::string> readGuid(std::string_view text) {
  // Each X must be a hexadecimal digit and every other position must match exactly, so the braces
  // and hyphens are fixed; lower-case digits come back in upper case.
  static constexpr std::string_view pattern = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (text.size() != pattern.size()) return std::nullopt;
  std::string guid(text);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == 'X') {
      if (!isHex(guid[i])) return std::nullopt;
      guid[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(guid[i])));
    } else if (guid[i] != pattern[i]) {
      return std::nullopt;
    }
  }
  return guid;
}

// Only these seven type codes count as a type suffix; a name ending in another "/0x..." segment
// keeps that segment as part of its name.
bool isKnownType(std::uint32_t type) {
  switch (type) {
    case PT_LONG_TYPE:
    case PT_DOUBLE_TYPE:
    case PT_BOOLEAN_TYPE:
    case PT_STRING8_TYPE:
    case PT_UNICODE_TYPE:
    case PT_SYSTIME_TYPE:
    case PT_BINARY_TYPE:
      return true;
    default:
      return false;
  }
}

// "0x0000TTTT" with a type the stand-in knows.
std::optional<std::uint16_t> readTypeSuffix(std::string_view text) {
  // Ten characters, "0x" plus eight digits, whose upper four must be zero: "0x0000001F" gives
  // 0x001F, while "0x0001001F" is refused.
  if (text.size() != 10 || text.substr(0, 2) != "0x") return std::nullopt;
  const auto value = parseHex(text.substr(2));
  if (!value || (*value >> 16) != 0 || !isKnownType(*value)) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

}  // namespace

std::string PublicStringsSchemaName(std::string_view name) {
  std::string schema(kStringNamespace);
  schema.append(kPSPublicStrings);
  schema.push_back('/');
  schema.append(name);
  return schema;
}

std::string ProptagSchemaName(std::uint32_t tag) {
  // "0x", eight digits and the terminating null need 11 bytes; %08X pads with zeros, so tag
  // 0x0C150003 gives ".../proptag/0x0C150003".
  char digits[11];
  std::snprintf(digits, sizeof digits, "0x%08X", static_cast<unsigned>(tag));
  return std::string(kProptagNamespace) + digits;
}

std::optional<SchemaName> ParseSchemaName(std::string_view schemaName) {
  if (schemaName.starts_with(kProptagNamespace)) {
    const std::string_view tag = schemaName.substr(kProptagNamespace.size());
    // Any type is accepted here, unlike the string namespace. The high 16 bits are the id and the
    // low 16 the type, e.g. 0x39FE001F gives Id 0x39FE and Type 0x001F.
    if (tag.size() != 10 || tag.substr(0, 2) != "0x") return std::nullopt;
    const auto value = parseHex(tag.substr(2));
    if (!value) return std::nullopt;
    return TaggedPropertyName{static_cast<std::uint16_t>(*value >> 16),
                              static_cast<std::uint16_t>(*value & 0xFFFF)};
  }
  if (schemaName.starts_with(kStringNamespace)) {
    const std::string_view rest = schemaName.substr(kStringNamespace.size());
    // The GUID ends at the first slash; everything after it, further slashes included, belongs to
    // the name.
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto guid = readGuid(rest.substr(0, slash));
    if (!guid) return std::nullopt;
    StringPropertyName name{*guid, std::string(rest.substr(slash + 1)), std::nullopt};
    // Only the last slash can start a type suffix; when what follows is not a known type the name
    // keeps it, so "a/b" stays the name "a/b".
    const std::size_t typeSlash = name.Name.rfind('/');
    if (typeSlash != std::string::npos) {
      if (auto type = readTypeSuffix(std::string_view(name.Name).substr(typeSlash + 1))) {
        name.Type = type;
        name.Name.erase(typeSlash);
      }
    }
    // A name given empty, or left empty once its suffix is removed (a schema name ending
    // "{GUID}//0x0000001F"), is refused.
    if (name.Name.empty()) return std::nullopt;
    return name;
  }
  return std::nullopt;
}

}  // namespace kavex::platform::outlook
