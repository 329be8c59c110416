// A store that refuses every read and write with the error of a hive that cannot be read.
#include <functional>
#include <string>

#include "platform/windows/registry/RegistryText.h"
#include "tests/support/DamagedRegistry.h"

namespace kavex::test {
namespace {

namespace windows = platform::windows;

class RefusingStore final : public windows::IRegistryStore {
 public:
  void Read(windows::RegistryRoot,
            const std::function<void(const windows::RegistryKeyNode&)>&) override {
    Refuse();
  }
  void Modify(windows::RegistryRoot,
              const std::function<bool(windows::RegistryKeyNode&)>&) override {
    Refuse();
  }

 private:
  [[noreturn]] static void Refuse() {
    throw windows::ERegistryFileError("HKEY_CURRENT_USER", 1, "this is no registry file");
  }
};

}  // namespace

struct DamagedRegistry::Parts {
  RefusingStore store;
};

DamagedRegistry::DamagedRegistry() : parts_(std::make_unique<Parts>()) {}
DamagedRegistry::~DamagedRegistry() = default;

windows::IRegistryStore& DamagedRegistry::Store() { return parts_->store; }

}  // namespace kavex::test
