// An INI file on disk with Windows' private-profile rules (the system's INI file class).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/ini/IniDocument.h"

namespace kavex::platform::windows {

// Every call reads the file anew (a missing file reads as empty); every change writes the whole
// file to a temporary file beside it, syncs it and renames it over the old one, keeping the old
// file's permissions (a new file gets the usual mode under the umask). The folder must exist, as
// on Windows. Writes of one process are serialised; two processes writing the same file at the
// same moment are not (the last rename wins). Reading and I/O errors raise EIniFileError; the
// rules are IniDocument's. Sections, keys and values are the file's bytes: ANSI text (code page
// 1252), as Windows' ANSI private-profile calls take it.
class TIniFile {
 public:
  explicit TIniFile(std::filesystem::path fileName);

  const std::filesystem::path& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // The section names, in file order.
  std::vector<std::string> ReadSections() const;
  // The key names of the section, in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

 private:
  IniDocument Load() const;
  void Save(const IniDocument& document) const;

  std::filesystem::path fileName_;
};

}  // namespace kavex::platform::windows
