// Private files and folders with an explicit access list for the user alone; links not followed.
#include <windows.h>
// After <windows.h>, which it needs.
#include <aclapi.h>

#include <system_error>

#include "platform/windows/files/FileText.h"
#include "platform/windows/files/PrivateFile.h"
#include "platform/windows/files/win32/PrivateSecurity.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

[[noreturn]] void FailOn(const std::string& what, const std::filesystem::path& path,
                         DWORD error = ::GetLastError()) {
  throw EFileTextError("cannot " + what + " " + Utf8FromPath(path) + ": " +
                       std::system_category().message(static_cast<int>(error)));
}

}  // namespace

void CreatePrivateFile(const std::filesystem::path& path) {
  PrivateSecurity security;
  // CREATE_NEW fails on anything already there, a link included.
  const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0,
                                    static_cast<SECURITY_ATTRIBUTES*>(security.Attributes()),
                                    CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailOn("create", path);
  ::CloseHandle(file);
}

void CreatePrivateFolder(const std::filesystem::path& folder) {
  PrivateSecurity security;
  const std::filesystem::path absolute = std::filesystem::absolute(folder);
  std::filesystem::path partial;
  for (const std::filesystem::path& part : absolute) {
    partial /= part;
    if (partial == absolute.root_name() || partial == absolute.root_path()) continue;
    if (!::CreateDirectoryW(WidePath(partial).c_str(),
                            static_cast<SECURITY_ATTRIBUTES*>(security.Attributes()))) {
      // A folder that is there already (a share's root refuses creation otherwise) is kept.
      const DWORD error = ::GetLastError();
      const DWORD there = ::GetFileAttributesW(WidePath(partial).c_str());
      if (there == INVALID_FILE_ATTRIBUTES || (there & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        FailOn("create folder", partial, error);
      }
    }
  }
  const DWORD attributes = ::GetFileAttributesW(WidePath(absolute).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) FailOn("inspect folder", absolute);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    throw EFileTextError("cannot use folder " + Utf8FromPath(absolute) + ": not a real folder");
  }
  // Only the owner check of the trust rule: the folder's list is replaced by the private one next.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = ::GetNamedSecurityInfoW(WidePath(absolute).c_str(), SE_FILE_OBJECT,
                                              OWNER_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                              nullptr, &descriptor);
  if (error != ERROR_SUCCESS) FailOn("inspect folder", absolute, error);
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  const bool ours = ::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) &&
                    owner != nullptr && ::EqualSid(owner, const_cast<void*>(security.User()));
  ::LocalFree(descriptor);
  if (!ours) {
    throw EFileTextError("folder " + Utf8FromPath(absolute) + " belongs to another user");
  }
  security.Apply(absolute);
}

}  // namespace kavex::platform::windows
