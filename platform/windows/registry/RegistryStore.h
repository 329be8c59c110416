// Where the hives live: the seam between the registry class and its storage (files or memory).
#pragma once

#include <functional>

#include "platform/windows/registry/RegistryHive.h"

namespace kavex::platform::windows {

class IRegistryStore {
 public:
  virtual ~IRegistryStore() = default;

  // Runs reader on the hive as it stands now (another process's last write included).
  virtual void Read(RegistryRoot root,
                    const std::function<void(const RegistryKeyNode&)>& reader) = 0;

  // Runs change on the latest hive while no other writer (thread or process) can write it, and
  // keeps the result when change returns true. A change that raises keeps nothing.
  virtual void Modify(RegistryRoot root, const std::function<bool(RegistryKeyNode&)>& change) = 0;
};

// The store every TRegistry made without one uses on Linux: the hive files of FileRegistryStore in
// the folder the environment names, unless a test has put another store in its place. (Not in the
// Windows build, where TRegistry uses Windows' registry.)
IRegistryStore& DefaultRegistryStore();

// For tests of code that makes its own TRegistry: store replaces the default (in the Windows build
// too, where it stands in for Windows' registry) until it is called again with nullptr. The store
// must outlive its use.
void SetDefaultRegistryStore(IRegistryStore* store);
// The store a test put in place, or nullptr.
IRegistryStore* DefaultRegistryStoreOverride();

}  // namespace kavex::platform::windows
