// Raw-data resources of a module file, read from the file as data (not from a loaded module).
// Linux only for now: the Windows build's modules carry theirs in a .rc file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kavex::platform::windows {

// kavex_add_resources (cmake/KavexResources.cmake) embeds resources in the ELF section
// ".kavex_rsrc" as records aligned to 8 bytes: "KXRS", name length (u32), data length (u64), the
// name, the data, zero bytes up to the next multiple of 8. Numbers are little endian; names match
// without case, as Windows resource names do.
enum class ResourceLookup {
  Found,
  NoFile,             // the file is missing or cannot be read
  NotAModule,         // not a 64-bit little-endian ELF file
  NoResourceSection,  // a module without raw-data resources
  NoSuchResource,     // it has resources, but none of that name
  Damaged,            // the headers or the resource table run past their bounds
};

std::string_view DescribeResourceLookup(ResourceLookup lookup);

struct RawResource {
  ResourceLookup Status = ResourceLookup::NoFile;
  std::string Data;  // the resource's bytes when found
};

// Reads the named resource of a module file. Never throws for what the file holds.
RawResource ReadRawResource(const std::filesystem::path& moduleFile, std::string_view name);
// The same from a whole file's bytes in memory.
RawResource ReadRawResource(std::span<const std::byte> fileImage, std::string_view name);

class IResourceReader {
 public:
  virtual ~IResourceReader() = default;
  virtual RawResource Read(const std::filesystem::path& moduleFile,
                           std::string_view name) const = 0;
};

class ElfResourceReader final : public IResourceReader {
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
