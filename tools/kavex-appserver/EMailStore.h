// TBOEMailStore: the data of email journals, one file per journal under the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "runtime/Exceptions.h"

namespace kavex::appserver {

// The class a Delphi server raises when a file cannot be created.
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "EFCreateError"; }
};

// The folder of a database's email data: dataDir when given, else beside the database.
std::filesystem::path EMailDataFolder(const std::filesystem::path& database,
                                      const std::filesystem::path& dataDir);

class TBOEMailStore {
 public:
  explicit TBOEMailStore(std::filesystem::path folder) : FFolder(std::move(folder)) {}

  // Writes the data of a journal (replacing what it had) and returns the file's name. A folder
  // that cannot be written raises EFCreateError "TBOEMailStore: Cannot create file ...".
  std::string Save(std::int32_t journalOID, const std::string& data) const;
  // The data kept under name; empty for an empty name.
  std::string Load(const std::string& name) const;

  const std::filesystem::path& Folder() const { return FFolder; }

 private:
  std::filesystem::path FFolder;
};

}  // namespace kavex::appserver
