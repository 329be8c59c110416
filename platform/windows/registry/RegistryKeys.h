// What the registry class needs of a registry, key by key: the seam between TRegistry and either
// a registry store (the .reg files, the in-memory fake) or the registry of Windows itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/registry/RegistryHive.h"
#include "platform/windows/registry/RegistryValue.h"

namespace kavex::platform::windows {

class IRegistryStore;

// A key is named by its root and the names of its path below the root (empty: the root itself).
// Names ignore letter case and keep the case first given. Failures of the registry itself raise
// ERegistryException.
class IRegistryKeys {
 public:
  using KeyPath = std::vector<std::string>;

  virtual ~IRegistryKeys() = default;

  virtual bool KeyExists(RegistryRoot root, const KeyPath& key) = 0;
  // Creates the key and the keys above it that are missing; false when it existed already.
  virtual bool CreateKey(RegistryRoot root, const KeyPath& key) = 0;
  // Deletes a key below the root with all its subkeys; false when it did not exist.
  virtual bool DeleteKey(RegistryRoot root, const KeyPath& key) = 0;
  // Subkeys in Windows' enumeration order, values in the order they were first written; empty
  // when the key does not exist.
  virtual std::vector<std::string> KeyNames(RegistryRoot root, const KeyPath& key) = 0;
  virtual std::vector<std::string> ValueNames(RegistryRoot root, const KeyPath& key) = 0;

  // No value when the key or the value does not exist.
  virtual std::optional<RegistryValue> GetValue(RegistryRoot root, const KeyPath& key,
                                                std::string_view name) = 0;
  // Writes the value; false (and nothing written) when the key does not exist.
  virtual bool SetValue(RegistryRoot root, const KeyPath& key, std::string_view name,
                        const RegistryValue& value) = 0;
  virtual bool DeleteValue(RegistryRoot root, const KeyPath& key, std::string_view name) = 0;
};

// The keys of a registry store; the store must outlive them.
std::shared_ptr<IRegistryKeys> StoreRegistryKeys(IRegistryStore& store);

// The registry a TRegistry made without arguments uses. The build chooses it: on Linux the keys of
// DefaultRegistryStore(), on Windows the registry of Windows (HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE).
std::shared_ptr<IRegistryKeys> DefaultRegistryKeys();

}  // namespace kavex::platform::windows
