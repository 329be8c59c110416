// TSYSWorldoxCOM: the add-in's wrapper of the Worldox COM server, and the check that installs it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "src/worldox/untSYSWorldoxClasses.h"

namespace kavex::platform::automation {
class IOleObjectFactory;
}
namespace kavex::platform::windows {
class IProcessStarter;
class IResourceReader;
}  // namespace kavex::platform::windows

namespace kavex {

inline constexpr const char* WorldoxComProgID = "KavexWorldoxComServer.GridAccess";

// Shows a progress message; the empty text clears it.
using TOnShowMessage = std::function<void(const std::string&)>;

// What the installation check reaches outside the add-in; the defaults are the real ones.
struct TWDComInstallEnvironment {
  platform::windows::IProcessStarter* ProcessStarter = nullptr;   // nullptr: real processes
  const platform::windows::IResourceReader* Resources = nullptr;  // nullptr: module files
  std::filesystem::path OwnModuleFile;  // empty: the module holding the add-in's code
  std::filesystem::path AppDataFolder;  // empty: the user's roaming application data
  std::function<void()> Pump;           // empty: the calling thread's window messages
};

class TSYSWorldoxCOM {
 public:
  // Creates "KavexWorldoxComServer.GridAccess"; an unregistered class raises EOleError.
  TSYSWorldoxCOM();
  explicit TSYSWorldoxCOM(platform::automation::IOleObjectFactory& aFactory);
  ~TSYSWorldoxCOM();
  TSYSWorldoxCOM(const TSYSWorldoxCOM&) = delete;
  TSYSWorldoxCOM& operator=(const TSYSWorldoxCOM&) = delete;

  platform::automation::IDispatch& Server() const { return *FComServer; }

  // The user's Worldox INI file (ANSI text); empty or blank when there is none.
  std::string UserIniFileName();
  // The caller owns the result.
  std::unique_ptr<TProfileInfo> ProfileInfo(std::int32_t aProfileID);
  // Fills field k + 1 from array element k; elements past the seventh are ignored.
  void FillProfileInfo(TProfileInfo& aProfileInfo, std::int32_t aProfileID);
  // Appends one item per document found; items added before a faulty element stay.
  void ClientMatterSearch(std::string_view aClientCode, std::string_view aMatterCode,
                          TSearchItems& aSearchItems);
  // aWDFields is indexed from 0 and must hold at least eight entries; 1 to 7 are sent. The four
  // defaults go as ANSI texts: what code page 1252 holds of them, "?" for the rest.
  std::string DocSaveAsDialog(const std::vector<std::string>& aWDFields,
                              std::string_view aDefaultClient, std::string_view aDefaultMatter,
                              std::string_view aDefaultUser, std::string_view aDefaultExtension);

  // Runs the installer (aBinaryLocation) when the add-in's "LastPushTrigger" stamp differs from
  // the installed server's. An own stamp that is missing or no date-time raises EConvertError.
  static void CheckWDComInstallation(std::string_view aBinaryLocation,
                                     const TOnShowMessage& aDoShowMsgProc);
  static void CheckWDComInstallation(std::string_view aBinaryLocation,
                                     const TOnShowMessage& aDoShowMsgProc,
                                     const TWDComInstallEnvironment& aEnvironment);

 private:
  std::shared_ptr<platform::automation::IDispatch> FComServer;
};

// Reads one search result element (JSON text); raises on a missing key or a value of another
// type, and EConvertError on a "Modified" that is no date-time in the user's format.
std::unique_ptr<TSearchItem> SearchItemFromJson(std::string_view aJson);

}  // namespace kavex
