// The whole tree of a compound file, read for the tests by the build's own reader (libgsf on
// Linux, ole32's structured storage on Windows), apart from the writer it checks.
#pragma once

#include <map>
#include <string>

namespace kavex::platform::outlook::testing {

struct CompoundStorage {
  std::map<std::string, std::string> Streams;  // name to bytes
  std::map<std::string, CompoundStorage> Storages;

  bool operator==(const CompoundStorage&) const = default;
};

// Raises std::runtime_error when the file cannot be read or is no compound file.
CompoundStorage ReadCompoundFile(const std::string& path);

}  // namespace kavex::platform::outlook::testing
