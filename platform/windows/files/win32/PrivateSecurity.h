// The security of what only the current user may open (Windows build only): a protected access
// list, none inherited, that grants the user alone all rights.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace kavex::platform::windows {

class PrivateSecurity {
 public:
  // Throws EFileTextError when the user's security id cannot be found.
  PrivateSecurity();
  ~PrivateSecurity();
  PrivateSecurity(const PrivateSecurity&) = delete;
  PrivateSecurity& operator=(const PrivateSecurity&) = delete;

  // The SECURITY_ATTRIBUTES to create a file or folder with.
  void* Attributes();
  // Puts the private access list on an existing entry; throws EFileTextError when it cannot.
  void Apply(const std::filesystem::path& entry);
  // The current user's SID.
  const void* User() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> FParts;
};

}  // namespace kavex::platform::windows
