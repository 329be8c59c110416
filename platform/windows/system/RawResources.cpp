// What a resource lookup found, and the test reader; the real readers are each build's own.
#include "platform/windows/system/RawResources.h"

#include <algorithm>
#include <cctype>

namespace kavex::platform::windows {
namespace {

// Upper-cases byte by byte, so "Icon" and "ICON" give the same key; this is how names match
// without case.
std::string Upper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

}  // namespace

std::string_view DescribeResourceLookup(ResourceLookup lookup) {
  switch (lookup) {
    case ResourceLookup::Found:
      return "found";
    case ResourceLookup::NoFile:
      return "the module file is missing or cannot be read";
    case ResourceLookup::NotAModule:
      return "the file is not a module";
    case ResourceLookup::NoResourceSection:
      return "the module has no resources of that kind";
    case ResourceLookup::NoSuchResource:
      return "the module has no resource of that name";
    case ResourceLookup::Damaged:
      return "the module's resource table is damaged";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown";
}

void FakeResourceReader::AddModule(const std::filesystem::path& moduleFile) {
  // operator[] creates an empty resource map, so Read reports NoResourceSection for this file
  // instead of NoFile.
  FModules[moduleFile];
}

void FakeResourceReader::AddResource(const std::filesystem::path& moduleFile, std::string name,
                                     std::string data) {
  // Creates the module when needed. A name that differs from an earlier one only in case replaces
  // its data.
  FModules[moduleFile][Upper(name)] = std::move(data);
}

RawResource FakeResourceReader::Read(const std::filesystem::path& moduleFile,
                                     std::string_view name) const {
  const auto module = FModules.find(moduleFile);
  // The checks run in order: an unknown file gives NoFile, a known file without resources gives
  // NoResourceSection, and otherwise the upper-cased name is looked up.
  if (module == FModules.end()) return {ResourceLookup::NoFile, {}};
  if (module->second.empty()) return {ResourceLookup::NoResourceSection, {}};
  const auto resource = module->second.find(Upper(name));
  if (resource == module->second.end()) return {ResourceLookup::NoSuchResource, {}};
  // The data is returned as a copy.
  return {ResourceLookup::Found, resource->second};
}

}  // namespace kavex::platform::windows
