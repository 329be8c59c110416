// Shows state-string values readably in test failure messages.
#pragma once

#include <ostream>

#include "src/itemdata/Variant.h"

namespace kavex {

inline void PrintTo(const Variant& aValue, std::ostream* aOut) {
  static const char* const kTypeNames[] = {"Empty", "Null",    "Integer", "Byte",
                                           "Word",  "Boolean", "Text"};
  *aOut << kTypeNames[static_cast<int>(aValue.VarType())] << "(" << aValue.AsString() << ")";
}

}  // namespace kavex
