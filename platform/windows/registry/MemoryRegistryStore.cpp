// The in-memory registry for unit tests.
#include "platform/windows/registry/MemoryRegistryStore.h"

#include "platform/windows/registry/RegistryText.h"

namespace kavex::platform::windows {

// Each hive's root node is named after its root, and FormatRegistryText writes that name as the
// top key line, so Export of an empty hive still shows a "[HKEY_CURRENT_USER]" or
// "[HKEY_LOCAL_MACHINE]" key.
MemoryRegistryStore::MemoryRegistryStore()
    : currentUser_(std::string(RootName(RegistryRoot::CurrentUser))),
      localMachine_(std::string(RootName(RegistryRoot::LocalMachine))) {}

RegistryKeyNode& MemoryRegistryStore::Hive(RegistryRoot root) {
  // Any root other than CurrentUser maps to localMachine_.
  return root == RegistryRoot::CurrentUser ? currentUser_ : localMachine_;
}

void MemoryRegistryStore::Read(RegistryRoot root,
                               const std::function<void(const RegistryKeyNode&)>& reader) {
  std::lock_guard lock(mutex_);
  reader(Hive(root));
}

void MemoryRegistryStore::Modify(RegistryRoot root,
                                 const std::function<bool(RegistryKeyNode&)>& change) {
  std::lock_guard lock(mutex_);
  // change works on a copy. A change that returns false or throws leaves the stored hive
  // untouched, and only a true result replaces it, all under the same lock.
  RegistryKeyNode copy = Hive(root);
  if (change(copy)) Hive(root) = std::move(copy);
}

std::string MemoryRegistryStore::Export(RegistryRoot root) {
  std::lock_guard lock(mutex_);
  return FormatRegistryText(Hive(root));
}

void MemoryRegistryStore::Import(RegistryRoot root, std::string_view regText) {
  // Parsing happens before the lock is taken, so a malformed text raises without holding the mutex
  // and leaves the hive as it was.
  RegistryKeyNode hive = ParseRegistryText(regText, root, "imported text");
  std::lock_guard lock(mutex_);
  Hive(root) = std::move(hive);
}

}  // namespace kavex::platform::windows
