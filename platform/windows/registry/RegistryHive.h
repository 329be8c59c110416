// The in-memory tree of one hive: keys and values named without letter case, keeping the case
// given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/registry/RegistryValue.h"

namespace kavex::platform::windows {

// The two hives of the stand-in; their files are named after them.
enum class RegistryRoot { CurrentUser, LocalMachine };

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
std::string_view RootName(RegistryRoot root);

// A key: its name, its subkeys (in Windows' enumeration order, by upper-cased name) and its values
// (in the order they were first written).
class RegistryKeyNode {
 public:
  struct NamedValue {
    std::string name;
    std::string upperName;
    RegistryValue value;
  };

  explicit RegistryKeyNode(std::string name = {});

  const std::string& Name() const { return name_; }
  const std::vector<RegistryKeyNode>& Children() const { return children_; }
  const std::vector<NamedValue>& Values() const { return values_; }

  const RegistryKeyNode* FindChild(std::string_view name) const;
  RegistryKeyNode* FindChild(std::string_view name);
  // The subkey of that name, created when missing (an existing one keeps its letter case).
  RegistryKeyNode& AddChild(std::string_view name);
  bool RemoveChild(std::string_view name);

  const RegistryValue* FindValue(std::string_view name) const;
  // Replaces the value of that name in place (keeping its letter case) or adds it at the end.
  void SetValue(std::string_view name, RegistryValue value);
  bool RemoveValue(std::string_view name);

  // The key at a path of names below this one; empty path: this key.
  const RegistryKeyNode* Find(const std::vector<std::string>& path) const;
  RegistryKeyNode* Find(const std::vector<std::string>& path);
  RegistryKeyNode& Create(const std::vector<std::string>& path);

  // Same names (letter case included), values and subkeys.
  bool operator==(const RegistryKeyNode& other) const;

 private:
  size_t LowerBound(const std::string& upperName) const;

  std::string name_;
  std::string upperName_;
  std::vector<RegistryKeyNode> children_;
  std::vector<NamedValue> values_;
};

// Splits a key path ("Software\Kavex\KavexOffice") into its names. A single trailing backslash is
// allowed; an empty name inside the path, or a name holding a control character, makes the path
// invalid (no value). The empty path is the hive's root.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

// True when a key or value name can be stored and written to a .reg file (no control characters
// other than tab; key names also no backslash).
bool IsValidValueName(std::string_view name);
bool IsValidKeyName(std::string_view name);

}  // namespace kavex::platform::windows
