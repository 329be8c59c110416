// The keys of a registry store: each call reads or changes the store's hive tree.
#include "platform/windows/registry/RegistryKeys.h"
#include "platform/windows/registry/RegistryStore.h"

namespace kavex::platform::windows {
namespace {

// Adapts an IRegistryStore to IRegistryKeys. Reads run a callback on the const hive through Read,
// and changes run one through Modify. Because the callbacks hand nothing back to the caller, each
// result is captured in a local by reference. A Modify callback returns true only when it changed
// the tree.
class TStoreRegistryKeys final : public IRegistryKeys {
 public:
  // Only a reference is kept, so the store must outlive this object.
  explicit TStoreRegistryKeys(IRegistryStore& store) : store_(store) {}

  bool KeyExists(RegistryRoot root, const KeyPath& key) override {
    bool exists = false;
    store_.Read(root, [&](const RegistryKeyNode& hive) { exists = hive.Find(key) != nullptr; });
    return exists;
  }

  // Returns true only when the key was absent. An existing key leaves the tree alone, and the
  // callback reports no change.
  bool CreateKey(RegistryRoot root, const KeyPath& key) override {
    bool created = false;
    store_.Modify(root, [&](RegistryKeyNode& hive) {
      created = hive.Find(key) == nullptr;
      if (created) hive.Create(key);
      return created;
    });
    return created;
  }

  bool DeleteKey(RegistryRoot root, const KeyPath& key) override {
    // The empty path is the hive itself, which has no parent to remove it from, so it is refused.
    if (key.empty()) return false;
    // The key is removed from its parent by its last name. A missing parent or a missing child
    // gives false.
    const KeyPath parent(key.begin(), key.end() - 1);
    bool removed = false;
    store_.Modify(root, [&](RegistryKeyNode& hive) {
      RegistryKeyNode* node = hive.Find(parent);
      removed = node != nullptr && node->RemoveChild(key.back());
      return removed;
    });
    return removed;
  }

  // A missing key and a key without subkeys both give an empty list.
  std::vector<std::string> KeyNames(RegistryRoot root, const KeyPath& key) override {
    std::vector<std::string> names;
    store_.Read(root, [&](const RegistryKeyNode& hive) {
      if (const RegistryKeyNode* node = hive.Find(key)) {
        for (const RegistryKeyNode& child : node->Children()) names.push_back(child.Name());
      }
    });
    return names;
  }

  std::vector<std::string> ValueNames(RegistryRoot root, const KeyPath& key) override {
    std::vector<std::string> names;
    store_.Read(root, [&](const RegistryKeyNode& hive) {
      if (const RegistryKeyNode* node = hive.Find(key)) {
        for (const RegistryKeyNode::NamedValue& entry : node->Values()) names.push_back(entry.name);
      }
    });
    return names;
  }

  std::optional<RegistryValue> GetValue(RegistryRoot root, const KeyPath& key,
                                        std::string_view name) override {
    std::optional<RegistryValue> value;
    store_.Read(root, [&](const RegistryKeyNode& hive) {
      if (const RegistryKeyNode* node = hive.Find(key)) {
        // The value is copied out while the callback still has the hive, so the result does not
        // point into the tree.
        if (const RegistryValue* found = node->FindValue(name)) value = *found;
      }
    });
    return value;
  }

  // Returns false only when the key is missing, and never creates it. A value equal to the stored
  // one still returns true without changing the tree.
  bool SetValue(RegistryRoot root, const KeyPath& key, std::string_view name,
                const RegistryValue& value) override {
    bool keyExists = true;
    store_.Modify(root, [&](RegistryKeyNode& hive) {
      RegistryKeyNode* node = hive.Find(key);
      if (node == nullptr) {
        keyExists = false;
        return false;
      }
      // An unchanged value leaves the hive file untouched.
      if (const RegistryValue* existing = node->FindValue(name); existing && *existing == value) {
        return false;
      }
      node->SetValue(name, value);
      return true;
    });
    return keyExists;
  }

  // Returns false when either the key or the value is missing.
  bool DeleteValue(RegistryRoot root, const KeyPath& key, std::string_view name) override {
    bool removed = false;
    store_.Modify(root, [&](RegistryKeyNode& hive) {
      RegistryKeyNode* node = hive.Find(key);
      removed = node != nullptr && node->RemoveValue(name);
      return removed;
    });
    return removed;
  }

 private:
  IRegistryStore& store_;
};

}  // namespace

// Each call makes a new object, and all of them work on the same store.
std::shared_ptr<IRegistryKeys> StoreRegistryKeys(IRegistryStore& store) {
  return std::make_shared<TStoreRegistryKeys>(store);
}

}  // namespace kavex::platform::windows
