// Resources of a module file, read from the file as data (not from a loaded module): raw-data
// resources by name and string-table entries by number, as kavex_add_resources
// (cmake/KavexResources.cmake) declares them for both builds. Linux reads them from an ELF section
// (ElfResources.h), Windows with the resource API from the module's resource script.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace kavex::platform::windows {

// Names match without case, as Windows resource names do.
enum class ResourceLookup {
  Found,
  NoFile,             // the file is missing or cannot be read
  NotAModule,         // not a module of this system (64-bit little-endian ELF; PE on Windows)
  NoResourceSection,  // a module without resources of the kind asked (raw data or strings)
  NoSuchResource,     // it has such resources, but none of that name or number
  Damaged,            // the headers or the resource table run past their bounds
};

std::string_view DescribeResourceLookup(ResourceLookup lookup);

struct RawResource {
  ResourceLookup Status = ResourceLookup::NoFile;
  std::string Data;  // the resource's bytes when found; a string's UTF-8 text
};

// Reads the named raw-data resource of a module file. Never throws for what the file holds.
RawResource ReadRawResource(const std::filesystem::path& moduleFile, std::string_view name);
// Reads entry id of the module's string table. An entry with empty text counts as missing, as the
// Windows string table cannot tell them apart.
RawResource ReadStringResource(const std::filesystem::path& moduleFile, unsigned id);

class IResourceReader {
 public:
  virtual ~IResourceReader() = default;
  virtual RawResource Read(const std::filesystem::path& moduleFile,
                           std::string_view name) const = 0;
};

class ModuleResourceReader final : public IResourceReader {
 public:
  RawResource Read(const std::filesystem::path& moduleFile, std::string_view name) const override {
    return ReadRawResource(moduleFile, name);
  }
};

// Resources by file and name for tests; a file it does not know is missing.
class FakeResourceReader final : public IResourceReader {
 public:
  void AddModule(const std::filesystem::path& moduleFile);
  void AddResource(const std::filesystem::path& moduleFile, std::string name, std::string data);
  RawResource Read(const std::filesystem::path& moduleFile, std::string_view name) const override;

 private:
  std::map<std::filesystem::path, std::map<std::string, std::string>> FModules;  // names upper case
};

}  // namespace kavex::platform::windows
