// Creating automation objects by programmatic id through the registry's class keys.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/Dispatch.h"
#include "platform/windows/registry/RegistryHive.h"

namespace kavex::platform::automation {

// The C entry an in-process server library exports: a new object of the class, or nullptr when
// the library does not serve that class. The caller deletes the object before unloading.
inline constexpr const char* CreateObjectExport = "KavexAutomationCreateObject";
using CreateObjectFunction = void* (*)(const char* classId);

class IOleObjectFactory {
 public:
  virtual ~IOleObjectFactory() = default;
  // Raises EOleError "Invalid class string" for a programmatic id without class keys.
  virtual std::shared_ptr<IDispatch> CreateOleObject(std::string_view progId) = 0;
};

// Looks up Software\Classes\<ProgID>\CLSID, then Software\Classes\CLSID\{...}\InprocServer32,
// per user first and then machine-wide, loads that library and asks its entry for the class.
class RegistryOleObjectFactory final : public IOleObjectFactory {
 public:
  std::shared_ptr<IDispatch> CreateOleObject(std::string_view progId) override;
};

// Writes the class keys of an in-process server (what its registration does).
void RegisterInprocServer(windows::RegistryRoot root, std::string_view progId,
                          std::string_view classId, const std::filesystem::path& library);
void UnregisterInprocServer(windows::RegistryRoot root, std::string_view progId,
                            std::string_view classId);

}  // namespace kavex::platform::automation
