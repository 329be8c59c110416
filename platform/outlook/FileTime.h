// Local TDateTime values as FILETIME (100 ns since 1601-01-01 UTC), as message files store times.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/DateTime.h"

namespace kavex::platform::outlook {

// nullopt for kNoDate and for dates a FILETIME cannot hold (before 1601).
std::optional<std::uint64_t> LocalDateTimeToFileTime(TDateTime local);
TDateTime FileTimeToLocalDateTime(std::uint64_t fileTime);

}  // namespace kavex::platform::outlook
