// Enumerations of a remoting library: their member names in order, and name <-> value lookups.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/Exceptions.h"

namespace kavex::platform::remoting {

// Specialised for each enumeration of a library:
//   static constexpr std::string_view TypeName = "ETClientType";
//   static constexpr std::array<std::string_view, N> Names = {"ETClientType_SyncService", ...};
// The member with ordinal i is Names[i].
template <class E>
struct TROEnumTraits;

template <class E>
concept TROEnumeration = requires {
  TROEnumTraits<E>::TypeName;
  TROEnumTraits<E>::Names;
};

template <TROEnumeration E>
constexpr std::size_t EnumCount() {
  return TROEnumTraits<E>::Names.size();
}

template <TROEnumeration E>
bool TryEnumName(E value, std::string_view& name) {
  const auto ordinal = static_cast<long long>(value);
  if (ordinal < 0 || ordinal >= static_cast<long long>(EnumCount<E>())) return false;
  name = TROEnumTraits<E>::Names[static_cast<std::size_t>(ordinal)];
  return true;
}

// The member's name; a value outside the enumeration raises EConvertError.
template <TROEnumeration E>
std::string_view EnumName(E value) {
  std::string_view name;
  if (!TryEnumName(value, name)) {
    throw EConvertError(std::to_string(static_cast<long long>(value)) + " is not a member of " +
                        std::string(TROEnumTraits<E>::TypeName));
  }
  return name;
}

template <TROEnumeration E>
bool TryEnumValue(std::string_view name, E& value) {
  const auto& names = TROEnumTraits<E>::Names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      value = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

// The member named name (exact case); an unknown name raises EConvertError.
template <TROEnumeration E>
E EnumValue(std::string_view name) {
  E value{};
  if (!TryEnumValue(name, value)) {
    throw EConvertError("'" + std::string(name) + "' is not a member of " +
                        std::string(TROEnumTraits<E>::TypeName));
  }
  return value;
}

}  // namespace kavex::platform::remoting
