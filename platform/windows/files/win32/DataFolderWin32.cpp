// The user's data folder: the local application data, which stays on this machine, as the
// journal of unsent e-mails must.
#include <windows.h>
// After <windows.h>, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>

#include "platform/windows/files/DataFolder.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {

std::filesystem::path UserDataFolder() {
  PWSTR folder = nullptr;
  const HRESULT result =
      ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder);
  std::string text;
  if (SUCCEEDED(result) && folder != nullptr) text = Utf8Text(folder);
  ::CoTaskMemFree(folder);
  if (text.empty())
    throw std::runtime_error("cannot find the user's local application data folder");
  return PathFromUtf8(text);
}

}  // namespace kavex::platform::windows
