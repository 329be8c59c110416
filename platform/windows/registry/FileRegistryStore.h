// The real registry stand-in: each hive is a .reg text file in the registry folder.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include "platform/windows/registry/RegistryStore.h"

namespace kavex::platform::windows {

// Hive files are HKEY_CURRENT_USER.reg and HKEY_LOCAL_MACHINE.reg (mode 0600: they hold secrets),
// each with a lock file beside it; a folder it creates gets mode 0700. Every read re-reads the
// file, so a value another process wrote is seen as soon as its write returned. Every write holds
// an exclusive flock on the lock file, re-reads, applies, writes a temporary file, syncs it and
// renames it over the hive, in regedit's export layout (comments a person added are not kept). A
// file that cannot be parsed raises ERegistryFileError and is never written over. A folder that
// is not the user's or root's alone (CheckTrustedPath) raises ERegistryException on every access.
class FileRegistryStore final : public IRegistryStore {
 public:
  explicit FileRegistryStore(std::filesystem::path folder);

  // $KAVEX_REGISTRY_DIR, else $XDG_CONFIG_HOME/kavex/registry, else ~/.config/kavex/registry.
  static std::filesystem::path FolderFromEnvironment();

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path HiveFile(RegistryRoot root) const;

  void Read(RegistryRoot root, const std::function<void(const RegistryKeyNode&)>& reader) override;
  void Modify(RegistryRoot root, const std::function<bool(RegistryKeyNode&)>& change) override;

 private:
  struct Cached {
    bool loaded = false;
    std::string text;
    RegistryKeyNode hive;
  };

  Cached& Refresh(RegistryRoot root);

  std::filesystem::path folder_;
  std::mutex mutex_;
  Cached cache_[2];
};

}  // namespace kavex::platform::windows
