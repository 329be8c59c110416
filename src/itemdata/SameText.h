// Text comparison that ignores the letter case of A to Z only, as names and words of state strings
// are compared.
#pragma once

#include <cstddef>
#include <string_view>

namespace kavex {

inline bool SameText(std::string_view aLeft, std::string_view aRight) {
  const auto upper = [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  };
  if (aLeft.size() != aRight.size()) return false;
  for (std::size_t i = 0; i < aLeft.size(); ++i) {
    if (upper(aLeft[i]) != upper(aRight[i])) return false;
  }
  return true;
}

}  // namespace kavex
