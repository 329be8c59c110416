// The log file's rights on Windows: a new folder and file get the private access list (the user
// alone, nothing inherited); a link where the file goes is opened as itself and refused.
#include <windows.h>
// After <windows.h>, which it needs.
#include <aclapi.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/logkit/LogFileAccess.h"
#include "platform/windows/files/FileText.h"
#include "platform/windows/files/PrivateFile.h"
#include "platform/windows/files/win32/PrivateSecurity.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::logkit {

namespace {

[[noreturn]] void Refuse(const std::filesystem::path& path, const std::string& why) {
  throw std::runtime_error("the log file " + Utf8FromPath(path) + " " + why);
}

// Opens the entry itself, a link included, for reading its attributes and owner and setting its
// access list. With write access: Wine maps a list onto the unix mode through a writable handle.
HANDLE OpenEntry(const std::wstring& name) {
  return ::CreateFileW(
      name.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

void PrepareLogFile(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  try {
    std::error_code error;
    if (!folder.empty() && !std::filesystem::exists(folder, error)) {
      windows::CreatePrivateFolder(folder);
    }
    windows::PrivateSecurity security;
    const std::wstring name = windows::WidePath(path);
    HANDLE entry = OpenEntry(name);
    if (entry == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
      windows::CreatePrivateFile(path);
      entry = OpenEntry(name);
    }
    if (entry == INVALID_HANDLE_VALUE) {
      Refuse(path, "cannot be opened: " +
                       std::system_category().message(static_cast<int>(::GetLastError())));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const bool plainFile =
        ::GetFileInformationByHandle(entry, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    const bool own = plainFile &&
                     ::GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                       nullptr, nullptr, nullptr, &descriptor) == ERROR_SUCCESS &&
                     ::EqualSid(owner, const_cast<void*>(security.User()));
    if (descriptor != nullptr) ::LocalFree(descriptor);
    // A file of an earlier run keeps its text but no longer any wider rights.
    bool tightened = false;
    if (own) {
      BOOL present = FALSE;
      BOOL defaulted = FALSE;
      PACL acl = nullptr;
      tightened =
          ::GetSecurityDescriptorDacl(
              static_cast<SECURITY_ATTRIBUTES*>(security.Attributes())->lpSecurityDescriptor,
              &present, &acl, &defaulted) &&
          ::SetSecurityInfo(entry, SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
    }
    ::CloseHandle(entry);
    if (!tightened) Refuse(path, "is not the user's own file");
  } catch (const windows::EFileTextError& error) {
    Refuse(path, std::string("cannot be opened: ") + error.what());
  }
}

}  // namespace kavex::platform::logkit
