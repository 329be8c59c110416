// The add-in's string resource 1001: the date and time it was built, "yyyy-mm-dd hh:nn".
#pragma once

#include <string>

namespace kavex {

inline constexpr int kBuildTimeResourceID = 1001;

std::string BuildTimeResource();

}  // namespace kavex
