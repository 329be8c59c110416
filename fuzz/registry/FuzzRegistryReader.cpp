// Fuzzes the .reg reader: any text either fails with a line-numbered error or reads into a hive
// that writes back to a text reading into the same hive, and whose values the registry class reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/Registry.h"

using namespace kavex::platform::windows;

namespace {

void ReadEveryValue(TRegistry& reg, const std::string& path, int depth) {
  if (depth > 8 || !reg.OpenKeyReadOnly(path)) return;
  for (const std::string& name : reg.GetValueNames()) {
    try {
      switch (reg.GetDataType(name)) {
        case TRegDataType::rdString:
        case TRegDataType::rdExpandString:
          reg.ReadString(name);
          break;
        case TRegDataType::rdInteger:
          reg.ReadBool(name);
          break;
        case TRegDataType::rdInt64:
          reg.ReadInt64(name);
          break;
        default:
          reg.ReadBinaryData(name);
      }
    } catch (const ERegistryException&) {
      // A value of the right type number but the wrong size is refused; that is fine.
    }
  }
  for (const std::string& child : reg.GetKeyNames()) {
    ReadEveryValue(reg, path + "\\" + child, depth + 1);
    reg.OpenKeyReadOnly(path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryKeyNode hive;
  try {
    hive = ParseRegistryText(text, RegistryRoot::CurrentUser, "fuzz.reg");
  } catch (const ERegistryFileError& error) {
    if (error.Line() < 1) std::abort();
    return 0;
  }
  const std::string written = FormatRegistryText(hive);
  const RegistryKeyNode again = ParseRegistryText(written, RegistryRoot::CurrentUser, "written");
  if (!(again == hive) || FormatRegistryText(again) != written) std::abort();

  MemoryRegistryStore store;
  store.Import(RegistryRoot::CurrentUser, written);
  TRegistry reg(store);
  ReadEveryValue(reg, "\\", 0);
  return 0;
}
