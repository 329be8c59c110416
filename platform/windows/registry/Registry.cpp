// The registry class on a registry store.
#include "platform/windows/registry/Registry.h"

#include <stdexcept>

namespace kavex::platform::windows {
namespace {

// Builds the message "what 'name'" and adds ": why" when given. For example, Raise("Failed to set
// data for", "Size", "no key is open") throws "Failed to set data for 'Size': no key is open".
[[noreturn]] void Raise(const char* what, std::string_view name, const char* why = nullptr) {
  std::string message = std::string(what) + " '" + std::string(name) + "'";
  if (why != nullptr) message += std::string(": ") + why;
  throw ERegistryException(message);
}

// Maps a raw type number to the enum. Any type not listed here becomes rdUnknown, which
// ReadBinaryData still accepts.
TRegDataType DataType(uint32_t type) {
  switch (type) {
    case regtype::kString:
      return TRegDataType::rdString;
    case regtype::kExpandString:
      return TRegDataType::rdExpandString;
    case regtype::kDWord:
      return TRegDataType::rdInteger;
    case regtype::kBinary:
      return TRegDataType::rdBinary;
    case regtype::kQWord:
      return TRegDataType::rdInt64;
    default:
      return TRegDataType::rdUnknown;
  }
}

uint64_t LittleEndian(const std::vector<uint8_t>& data) {
  uint64_t number = 0;
  // Walks from the last byte to the first, so the first byte ends up lowest: {0x01, 0x02} gives
  // 0x0201.
  for (size_t i = data.size(); i-- > 0;) number = (number << 8) | data[i];
  return number;
}

}  // namespace

TRegistry::TRegistry() : TRegistry(DefaultRegistryKeys()) {}

TRegistry::TRegistry(IRegistryStore& store) : TRegistry(StoreRegistryKeys(store)) {}

TRegistry::TRegistry(std::shared_ptr<IRegistryKeys> keys) : keys_(std::move(keys)) {}

void TRegistry::SetRootKey(RegistryRoot root) {
  // Closing first means currentKey_ can never name a path under the previous root.
  CloseKey();
  root_ = root;
}

std::optional<std::vector<std::string>> TRegistry::Resolve(std::string_view key) const {
  // An empty key counts as relative, so "" resolves to the open key, or to the root when none is
  // open. A leading backslash marks an absolute path and is stripped before splitting.
  const bool relative = key.empty() || key.front() != '\\';
  if (!relative) key.remove_prefix(1);
  std::optional<std::vector<std::string>> names = SplitKeyPath(key);
  if (!names) return std::nullopt;
  // Otherwise the names are appended to the open key: with {"Software"} open, "Kavex\Office" gives
  // {"Software", "Kavex", "Office"}.
  if (!relative || !open_) return names;
  std::vector<std::string> path = currentKey_;
  path.insert(path.end(), names->begin(), names->end());
  return path;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  const std::optional<std::vector<std::string>> path = Resolve(key);
  if (!path) return false;
  // KeyExists resolves key again against the same open key, so it checks the same path as above.
  bool exists = KeyExists(key);
  if (!exists && canCreate) {
    // CreateKey's result is not needed. A false return means another writer created the key in
    // between, and the key exists either way.
    keys_->CreateKey(root_, *path);
    exists = true;
  }
  // Returning here leaves currentKey_, currentPath_ and readOnly_ as they were, so the previous
  // key stays open.
  if (!exists) return false;
  currentKey_ = *path;
  currentPath_.clear();
  // Joins the names with backslashes and no leading one: {"Software", "Kavex"} becomes
  // "Software\Kavex".
  for (const std::string& name : currentKey_) {
    if (!currentPath_.empty()) currentPath_ += '\\';
    currentPath_ += name;
  }
  open_ = true;
  // A successful OpenKey clears a read-only flag left by an earlier OpenKeyReadOnly.
  readOnly_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  // The key is marked read-only only after the open succeeds, so a failed call keeps the earlier
  // key and its mode.
  if (!OpenKey(key, false)) return false;
  readOnly_ = true;
  return true;
}

void TRegistry::CloseKey() {
  open_ = false;
  readOnly_ = false;
  currentKey_.clear();
  currentPath_.clear();
}

bool TRegistry::KeyExists(std::string_view key) {
  const std::optional<std::vector<std::string>> path = Resolve(key);
  if (!path) return false;
  return keys_->KeyExists(root_, *path);
}

bool TRegistry::DeleteKey(std::string_view key) {
  const std::optional<std::vector<std::string>> path = Resolve(key);
  // An empty path is the root itself, so "" with no key open and "\" both return false instead of
  // deleting a hive.
  if (!path || path->empty()) return false;
  return keys_->DeleteKey(root_, *path);
}

// Fetches every subkey name just to test whether there is at least one.
bool TRegistry::HasSubKeys() { return !GetKeyNames().empty(); }

std::vector<std::string> TRegistry::GetKeyNames() {
  // With no key open, these queries return nothing instead of listing the root.
  if (!open_) return {};
  return keys_->KeyNames(root_, currentKey_);
}

std::vector<std::string> TRegistry::GetValueNames() {
  if (!open_) return {};
  return keys_->ValueNames(root_, currentKey_);
}

std::optional<RegistryValue> TRegistry::Value(std::string_view name) {
  if (!open_) return std::nullopt;
  return keys_->GetValue(root_, currentKey_, name);
}

bool TRegistry::ValueExists(std::string_view name) { return Value(name).has_value(); }

bool TRegistry::DeleteValue(std::string_view name) {
  // Without an open key, or on a read-only key, this reports false rather than raising as the
  // writes do.
  if (!open_ || readOnly_) return false;
  return keys_->DeleteValue(root_, currentKey_, name);
}

TRegDataType TRegistry::GetDataType(std::string_view name) {
  const std::optional<RegistryValue> value = Value(name);
  return value ? DataType(value->type) : TRegDataType::rdUnknown;
}

RegistryValue TRegistry::TypedValue(std::string_view name, uint32_t type, size_t size) {
  std::optional<RegistryValue> value = Value(name);
  if (!value) Raise("Failed to get data for", name);
  // The type and the exact byte count must both match. A REG_DWORD stored with 3 bytes raises
  // "Invalid data type" rather than being read short.
  if (value->type != type || value->data.size() != size) Raise("Invalid data type for", name);
  return std::move(*value);
}

void TRegistry::Put(std::string_view name, RegistryValue value) {
  // The checks run in order: open, writable, valid name, then the store. A false from the store
  // means the key was deleted after it was opened.
  if (!open_) Raise("Failed to set data for", name, "no key is open");
  if (readOnly_) Raise("Failed to set data for", name, "the key is open for reading only");
  if (!IsValidValueName(name)) {
    Raise("Failed to set data for", name, "a value name cannot hold a control character");
  }
  if (!keys_->SetValue(root_, currentKey_, name, value)) {
    Raise("Failed to set data for", name, "the key no longer exists");
  }
}

std::string TRegistry::ReadString(std::string_view name) {
  const std::optional<RegistryValue> value = Value(name);
  // A missing value, no open key, or zero-length data all give "" before any type check.
  if (!value || value->data.empty()) return {};
  if (value->type != regtype::kString && value->type != regtype::kExpandString) {
    Raise("Invalid data type for", name);
  }
  return Utf16LeToUtf8(value->data, true);
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  try {
    // Only std::invalid_argument, which StringValue uses for bad UTF-8, is turned into the class's
    // error. Put's own errors pass through unchanged.
    Put(name, StringValue(value));
  } catch (const std::invalid_argument&) {
    Raise("Failed to set data for", name, "the text is not valid UTF-8");
  }
}

void TRegistry::WriteExpandString(std::string_view name, std::string_view value) {
  try {
    RegistryValue data = StringValue(value);
    // Encoded the same way as a REG_SZ; only the type number changes.
    data.type = regtype::kExpandString;
    Put(name, std::move(data));
  } catch (const std::invalid_argument&) {
    Raise("Failed to set data for", name, "the text is not valid UTF-8");
  }
}

int32_t TRegistry::ReadInteger(std::string_view name) {
  // The 32 bits are reinterpreted as signed: the bytes ff ff ff ff read back as -1.
  return static_cast<int32_t>(LittleEndian(TypedValue(name, regtype::kDWord, 4).data));
}

void TRegistry::WriteInteger(std::string_view name, int32_t value) {
  // Negative numbers are stored in two's complement, so -1 is written as 0xFFFFFFFF.
  Put(name, DWordValue(static_cast<uint32_t>(value)));
}

// Any nonzero DWORD is true. A missing or wrongly typed value raises exactly as ReadInteger does.
bool TRegistry::ReadBool(std::string_view name) { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

int64_t TRegistry::ReadInt64(std::string_view name) {
  return static_cast<int64_t>(LittleEndian(TypedValue(name, regtype::kQWord, 8).data));
}

void TRegistry::WriteInt64(std::string_view name, int64_t value) {
  Put(name, QWordValue(static_cast<uint64_t>(value)));
}

std::vector<uint8_t> TRegistry::ReadBinaryData(std::string_view name) {
  std::optional<RegistryValue> value = Value(name);
  if (!value) Raise("Failed to get data for", name);
  const TRegDataType type = DataType(value->type);
  // Accepts REG_BINARY and every type outside the enum. Strings, DWORDs and QWORDs raise.
  if (type != TRegDataType::rdBinary && type != TRegDataType::rdUnknown) {
    Raise("Invalid data type for", name);
  }
  return std::move(value->data);
}

void TRegistry::WriteBinaryData(std::string_view name, std::span<const uint8_t> data) {
  Put(name, BinaryValue(data));
}

}  // namespace kavex::platform::windows
