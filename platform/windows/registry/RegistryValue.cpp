// Registry value constructors and the UTF-8/UTF-16LE conversions that REG_SZ data needs.
#include "platform/windows/registry/RegistryValue.h"

#include <stdexcept>

#include "platform/windows/registry/Utf8.h"

namespace kavex::platform::windows {
namespace {

void PutUnit(std::vector<uint8_t>& out, uint32_t unit) {
  out.push_back(static_cast<uint8_t>(unit & 0xFF));
  out.push_back(static_cast<uint8_t>(unit >> 8));
}

}  // namespace

RegistryValue StringValue(std::string_view utf8) {
  RegistryValue value{regtype::kString, Utf8ToUtf16Le(utf8)};
  PutUnit(value.data, 0);
  return value;
}

RegistryValue DWordValue(uint32_t number) {
  RegistryValue value{regtype::kDWord, {}};
  for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
  return value;
}

RegistryValue QWordValue(uint64_t number) {
  RegistryValue value{regtype::kQWord, {}};
  for (int i = 0; i < 8; ++i) value.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
  return value;
}

RegistryValue BinaryValue(std::span<const uint8_t> bytes) {
  return RegistryValue{regtype::kBinary, std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

std::string Utf16LeToUtf8(std::span<const uint8_t> bytes, bool untilNul) {
  std::string out;
  const size_t units = bytes.size() / 2;
  const auto unitAt = [&](size_t i) -> char32_t { return bytes[2 * i] | (bytes[2 * i + 1] << 8); };
  for (size_t i = 0; i < units; ++i) {
    char32_t unit = unitAt(i);
    if (unit == 0 && untilNul) break;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    AppendUtf8(out, unit);
  }
  return out;
}

std::vector<uint8_t> Utf8ToUtf16Le(std::string_view utf8) {
  std::vector<uint8_t> out;
  out.reserve(utf8.size() * 2);
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(utf8, pos, c);
    if (length == 0) throw std::invalid_argument("text is not valid UTF-8");
    if (c >= 0x10000) {
      PutUnit(out, 0xD800 + ((c - 0x10000) >> 10));
      PutUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      PutUnit(out, c);
    }
    pos += length;
  }
  return out;
}

}  // namespace kavex::platform::windows
