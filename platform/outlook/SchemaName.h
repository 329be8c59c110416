// Outlook's documented schema names for MAPI properties: the string namespace of named properties
// (PS_PUBLIC_STRINGS and other property sets) and the proptag namespace of tagged properties.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kavex::platform::outlook {

inline constexpr std::string_view kPSPublicStrings = "{00020329-0000-0000-C000-000000000046}";
inline constexpr std::string_view kPSMapi = "{00020328-0000-0000-C000-000000000046}";
inline constexpr std::string_view kStringNamespace = "http://schemas.microsoft.com/mapi/string/";
inline constexpr std::string_view kProptagNamespace = "http://schemas.microsoft.com/mapi/proptag/";

// MAPI property types used by the stand-in.
inline constexpr std::uint16_t PT_LONG_TYPE = 0x0003;
inline constexpr std::uint16_t PT_DOUBLE_TYPE = 0x0005;
inline constexpr std::uint16_t PT_BOOLEAN_TYPE = 0x000B;
inline constexpr std::uint16_t PT_STRING8_TYPE = 0x001E;
inline constexpr std::uint16_t PT_UNICODE_TYPE = 0x001F;
inline constexpr std::uint16_t PT_SYSTIME_TYPE = 0x0040;
inline constexpr std::uint16_t PT_BINARY_TYPE = 0x0102;

// PR_SMTP_ADDRESS, as a recipient answers it.
inline constexpr std::uint16_t kPropIdSmtpAddress = 0x39FE;

// "http://schemas.microsoft.com/mapi/string/{00020329-0000-0000-C000-000000000046}/<name>".
std::string PublicStringsSchemaName(std::string_view name);
// "http://schemas.microsoft.com/mapi/proptag/0xHHHHTTTT" (upper-case hexadecimal digits).
std::string ProptagSchemaName(std::uint32_t tag);

// A named property: its property set in the braced upper-case GUID form and its string name.
// Type is set when the schema name ends with a type ("/0x0000001F").
struct StringPropertyName {
  std::string PropertySet;
  std::string Name;
  std::optional<std::uint16_t> Type;
};

struct TaggedPropertyName {
  std::uint16_t Id = 0;
  std::uint16_t Type = 0;
};

// Reads a schema name of either namespace. Letter case matters in the namespace and the name, as
// Outlook compares them; the GUID's hexadecimal digits may be of either case. Anything else
// (another namespace, a malformed GUID or tag, an empty name) is nullopt.
using SchemaName = std::variant<StringPropertyName, TaggedPropertyName>;
std::optional<SchemaName> ParseSchemaName(std::string_view schemaName);

}  // namespace kavex::platform::outlook
