// Reading and writing one hive as a .reg text file in the format regedit exports.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/windows/registry/RegistryHive.h"

namespace kavex::platform::windows {

// Every registry failure; the texts follow the system's registry class ("Invalid data type for
// 'Name'", "Failed to get data for 'Name'", "Failed to set data for 'Name'").
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A hive file that cannot be read as a .reg file: names the file and the line (from 1).
class ERegistryFileError : public ERegistryException {
 public:
  ERegistryFileError(std::string file, int line, const std::string& reason);
  const std::string& File() const { return file_; }
  int Line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

// Reads the text of a .reg file holding keys of one hive. Strings are UTF-8 in our files (regedit
// itself writes UTF-16); a UTF-8 byte-order mark is skipped; lines may end in CR LF or LF. An empty
// text is an empty hive. Besides the export form, the import forms [-Key] (delete the key) and
// "Name"=- (delete the value) are applied in order. Anything else raises ERegistryFileError naming
// sourceName and the line.
RegistryKeyNode ParseRegistryText(std::string_view text, RegistryRoot root,
                                  std::string_view sourceName);

// The text regedit would export for the hive: the header line, then every key in enumeration order
// with its values, CR LF line ends, long hex data continued with "\" as regedit wraps it.
std::string FormatRegistryText(const RegistryKeyNode& hive);

}  // namespace kavex::platform::windows
