// GUIDs: new ones from the system generator, and their text forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/system/SystemError.h"

namespace kavex::platform::windows {

// The 16 bytes in the order the text form shows them.
struct TGUID {
  std::array<std::uint8_t, 16> Bytes{};
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

// The registry text form: braces, upper case, 38 characters ("{8-4-4-4-12}").
std::string GUIDToString(const TGUID& guid);
// The 32 upper-case hexadecimal digits without braces or hyphens.
std::string GUIDToHexDigits(const TGUID& guid);
// Reads the registry form, the same without braces, or the 32 digits; any letter case. Throws
// GuidFormatError for anything else.
TGUID StringToGUID(std::string_view text);
std::optional<TGUID> TryStringToGUID(std::string_view text);

class IGuidGenerator {
 public:
  virtual ~IGuidGenerator() = default;
  virtual TGUID NewGuid() = 0;
};

// Random (version 4) GUIDs: CoCreateGuid on Windows, libuuid the same way on Linux.
class SystemGuidGenerator final : public IGuidGenerator {
 public:
  TGUID NewGuid() override;
};

// Predictable GUIDs for tests: the counter, starting at first, in the last eight bytes.
class FakeGuidGenerator final : public IGuidGenerator {
 public:
  explicit FakeGuidGenerator(std::uint64_t first = 1) : FNext(first) {}
  TGUID NewGuid() override;

 private:
  std::uint64_t FNext;
};

}  // namespace kavex::platform::windows
