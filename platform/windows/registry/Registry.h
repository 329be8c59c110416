// The registry class the system uses (open a key, read and write typed values), on a registry
// store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/registry/RegistryText.h"

namespace kavex::platform::windows {

// What GetDataType reports; REG_QWORD is rdInt64, every other type the class does not know is
// rdUnknown.
enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdInt64 };

// Behaves as the system's registry class on Windows:
// - Key paths starting with "\" are taken from the root key, others from the open key (from the
//   root when none is open). Key and value names ignore letter case and keep the case first given.
// - OpenKey returns false when the key is missing and may not be created, or the path is invalid;
//   the key open before stays open then.
// - ReadString of a missing value (or of no open key) is "", and stops at the first NUL character.
//   ReadInteger, ReadBool, ReadInt64 and ReadBinaryData of a missing value raise "Failed to get
//   data for 'Name'". Any read of a value of another type raises "Invalid data type for 'Name'".
// - ReadBool is a DWORD that is not 0; WriteBool writes the DWORD 0 or 1.
// - Writes without an open key, into a key opened read-only, or into a key deleted meanwhile raise
//   "Failed to set data for 'Name'"; a text that is not valid UTF-8 cannot be written either.
// - DeleteKey deletes the key with all its subkeys.
// All errors are ERegistryException; a damaged hive file raises ERegistryFileError.
class TRegistry {
 public:
  TRegistry();  // on DefaultRegistryKeys(), root key HKEY_CURRENT_USER, no key open
  explicit TRegistry(IRegistryStore& store);
  explicit TRegistry(std::shared_ptr<IRegistryKeys> keys);
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  RegistryRoot RootKey() const { return root_; }
  void SetRootKey(RegistryRoot root);  // closes the open key

  bool OpenKey(std::string_view key, bool canCreate);
  bool OpenKeyReadOnly(std::string_view key);
  void CloseKey();
  // The open key's path below the root, without a leading "\"; empty when none is open.
  const std::string& CurrentPath() const { return currentPath_; }

  bool KeyExists(std::string_view key);
  bool DeleteKey(std::string_view key);
  bool HasSubKeys();
  std::vector<std::string> GetKeyNames();

  bool ValueExists(std::string_view name);
  bool DeleteValue(std::string_view name);
  std::vector<std::string> GetValueNames();
  TRegDataType GetDataType(std::string_view name);

  std::string ReadString(std::string_view name);
  void WriteString(std::string_view name, std::string_view value);
  void WriteExpandString(std::string_view name, std::string_view value);
  int32_t ReadInteger(std::string_view name);
  void WriteInteger(std::string_view name, int32_t value);
  bool ReadBool(std::string_view name);
  void WriteBool(std::string_view name, bool value);
  int64_t ReadInt64(std::string_view name);
  void WriteInt64(std::string_view name, int64_t value);
  std::vector<uint8_t> ReadBinaryData(std::string_view name);
  void WriteBinaryData(std::string_view name, std::span<const uint8_t> data);

 private:
  // The absolute path of key as seen from the open key, or no value when it is not a valid path.
  std::optional<std::vector<std::string>> Resolve(std::string_view key) const;
  std::optional<RegistryValue> Value(std::string_view name);
  // The value of name of the given type; raises as the registry class does.
  RegistryValue TypedValue(std::string_view name, uint32_t type, size_t size);
  void Put(std::string_view name, RegistryValue value);

  std::shared_ptr<IRegistryKeys> keys_;
  RegistryRoot root_ = RegistryRoot::CurrentUser;
  bool open_ = false;
  bool readOnly_ = false;
  std::vector<std::string> currentKey_;
  std::string currentPath_;
};

}  // namespace kavex::platform::windows
