// The registry of Windows through RegOpenKeyExW, RegCreateKeyExW, RegQueryValueExW and the rest.
#include "platform/windows/registry/win32/Win32RegistryKeys.h"

#include <windows.h>

#include <string>

#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/registry/RegistryText.h"
#include "platform/windows/win32/WideText.h"

namespace kavex::platform::windows {
namespace {

// Any root other than CurrentUser maps to HKEY_LOCAL_MACHINE.
HKEY RootHandle(RegistryRoot root) {
  return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// Used only in error messages: the root's name, then each key name after a backslash, as in the
// root's name followed by \Software\Test.
std::string PathText(RegistryRoot root, const IRegistryKeys::KeyPath& key) {
  std::string text(RootName(root));
  for (const std::string& name : key) text += "\\" + name;
  return text;
}

// The path is relative to the root handle, so it has no leading backslash. An empty path gives an
// empty string, which names the root itself.
std::wstring WideKeyPath(const IRegistryKeys::KeyPath& key) {
  std::string path;
  for (const std::string& name : key) {
    if (!path.empty()) path += '\\';
    path += name;
  }
  return WideText(path);
}

// The message reads like "Registry: opening 'ROOT\A' failed (Windows error 5)".
[[noreturn]] void Fail(const char* what, RegistryRoot root, const IRegistryKeys::KeyPath& key,
                       LONG error) {
  throw ERegistryException(std::string("Registry: ") + what + " '" + PathText(root, key) +
                           "' failed (Windows error " + std::to_string(error) + ")");
}

// These two codes mean absent. Callers turn them into false, an empty list or nullopt instead of
// throwing.
bool Missing(LONG error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// An open key, closed when it goes out of scope; empty when the key does not exist.
class TKeyHandle {
 public:
  // On failure handle_ is reset to null so the destructor does not close an invalid handle. A
  // missing key leaves the object empty, and any other error throws.
  TKeyHandle(RegistryRoot root, const IRegistryKeys::KeyPath& key, REGSAM access) {
    const LONG error =
        RegOpenKeyExW(RootHandle(root), WideKeyPath(key).c_str(), 0, access, &handle_);
    if (error == ERROR_SUCCESS) return;
    handle_ = nullptr;
    if (!Missing(error)) Fail("opening", root, key, error);
  }
  // Copying is deleted so each opened handle is closed exactly once.
  TKeyHandle(const TKeyHandle&) = delete;
  TKeyHandle& operator=(const TKeyHandle&) = delete;
  ~TKeyHandle() {
    if (handle_ != nullptr) RegCloseKey(handle_);
  }

  explicit operator bool() const { return handle_ != nullptr; }
  HKEY Get() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

// The names RegEnumKeyExW or RegEnumValueW give for one key, in their order.
template <typename Enumerate>
std::vector<std::string> EnumerateNames(RegistryRoot root, const IRegistryKeys::KeyPath& key,
                                        Enumerate enumerate) {
  std::vector<std::string> names;
  // A missing key gives an empty list, not an error.
  TKeyHandle handle(root, key, KEY_READ);
  if (!handle) return names;
  // Registry names are at most 16383 units; a buffer of that size never needs to grow.
  std::wstring buffer(16384, L'\0');
  for (DWORD index = 0;; ++index) {
    // The length is reset on each pass because the call writes the name's length, without its NUL,
    // into it.
    DWORD length = static_cast<DWORD>(buffer.size());
    const LONG error = enumerate(handle.Get(), index, buffer.data(), &length);
    if (error == ERROR_NO_MORE_ITEMS) break;
    // Any error other than the end of the list throws, naming the key.
    if (error != ERROR_SUCCESS) Fail("listing", root, key, error);
    names.push_back(Utf8Text(std::wstring_view(buffer.data(), length)));
  }
  return names;
}

// Deletes the key and everything below it; ERROR_SUCCESS or the first error met.
LONG DeleteTree(HKEY parent, const std::wstring& name) {
  HKEY key = nullptr;
  // This open also fails when the key is missing. DeleteKey maps that error to false.
  LONG error = RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | KEY_WRITE, &key);
  if (error != ERROR_SUCCESS) return error;
  std::wstring buffer(16384, L'\0');
  // Deleting changes the indexes, so the first subkey is taken each time.
  for (;;) {
    DWORD length = static_cast<DWORD>(buffer.size());
    error = RegEnumKeyExW(key, 0, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_NO_MORE_ITEMS) break;
    // The subtree is emptied depth first before its own key is deleted, because RegDeleteKeyW only
    // deletes keys that have no subkeys.
    if (error == ERROR_SUCCESS) error = DeleteTree(key, std::wstring(buffer.data(), length));
    if (error != ERROR_SUCCESS) {
      RegCloseKey(key);
      return error;
    }
  }
  RegCloseKey(key);
  return RegDeleteKeyW(parent, name.c_str());
}

class TWin32RegistryKeys final : public IRegistryKeys {
 public:
  bool KeyExists(RegistryRoot root, const KeyPath& key) override {
    return static_cast<bool>(TKeyHandle(root, key, KEY_READ));
  }

  // RegCreateKeyExW also creates any missing keys along the path. The result is true only when the
  // last key was new, and an existing key gives false.
  bool CreateKey(RegistryRoot root, const KeyPath& key) override {
    HKEY handle = nullptr;
    DWORD disposition = 0;
    const LONG error = RegCreateKeyExW(RootHandle(root), WideKeyPath(key).c_str(), 0, nullptr, 0,
                                       KEY_READ | KEY_WRITE, nullptr, &handle, &disposition);
    if (error != ERROR_SUCCESS) Fail("creating", root, key, error);
    RegCloseKey(handle);
    return disposition == REG_CREATED_NEW_KEY;
  }

  // An empty path, a missing parent or a missing key all return false. Other errors throw.
  bool DeleteKey(RegistryRoot root, const KeyPath& key) override {
    if (key.empty()) return false;
    const KeyPath parentPath(key.begin(), key.end() - 1);
    TKeyHandle parent(root, parentPath, KEY_READ | KEY_WRITE);
    if (!parent) return false;
    const LONG error = DeleteTree(parent.Get(), WideText(key.back()));
    if (Missing(error)) return false;
    if (error != ERROR_SUCCESS) Fail("deleting", root, key, error);
    return true;
  }

  std::vector<std::string> KeyNames(RegistryRoot root, const KeyPath& key) override {
    return EnumerateNames(root, key, [](HKEY handle, DWORD index, wchar_t* name, DWORD* length) {
      return RegEnumKeyExW(handle, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
  }

  std::vector<std::string> ValueNames(RegistryRoot root, const KeyPath& key) override {
    return EnumerateNames(root, key, [](HKEY handle, DWORD index, wchar_t* name, DWORD* length) {
      return RegEnumValueW(handle, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
  }

  // A missing key or value gives nullopt.
  std::optional<RegistryValue> GetValue(RegistryRoot root, const KeyPath& key,
                                        std::string_view name) override {
    TKeyHandle handle(root, key, KEY_QUERY_VALUE);
    if (!handle) return std::nullopt;
    const std::wstring wideName = WideText(name);
    RegistryValue value;
    DWORD size = 0;
    // The value may grow between the two calls, so the size is asked again until it fits.
    for (;;) {
      DWORD type = 0;
      value.data.resize(size);
      DWORD got = size;
      const LONG error = RegQueryValueExW(handle.Get(), wideName.c_str(), nullptr, &type,
                                          size == 0 ? nullptr : value.data.data(), &got);
      if (Missing(error)) return std::nullopt;
      // With a null buffer the call succeeds and only reports the size, so success with got > size
      // also means "try again with a bigger buffer".
      if (error == ERROR_MORE_DATA || (error == ERROR_SUCCESS && got > size)) {
        size = got;
        continue;
      }
      if (error != ERROR_SUCCESS) Fail("reading a value of", root, key, error);
      value.type = type;
      // Trims the data when the value shrank between calls.
      value.data.resize(got);
      return value;
    }
  }

  // A missing key gives false and is not created. The type and bytes are passed through unchanged.
  bool SetValue(RegistryRoot root, const KeyPath& key, std::string_view name,
                const RegistryValue& value) override {
    TKeyHandle handle(root, key, KEY_SET_VALUE);
    if (!handle) return false;
    const LONG error = RegSetValueExW(handle.Get(), WideText(name).c_str(), 0, value.type,
                                      value.data.data(), static_cast<DWORD>(value.data.size()));
    if (error != ERROR_SUCCESS) Fail("writing a value of", root, key, error);
    return true;
  }

  bool DeleteValue(RegistryRoot root, const KeyPath& key, std::string_view name) override {
    TKeyHandle handle(root, key, KEY_SET_VALUE);
    if (!handle) return false;
    const LONG error = RegDeleteValueW(handle.Get(), WideText(name).c_str());
    if (Missing(error)) return false;
    if (error != ERROR_SUCCESS) Fail("deleting a value of", root, key, error);
    return true;
  }
};

}  // namespace

// The object holds no state, so one instance is created once and shared by every caller.
std::shared_ptr<IRegistryKeys> Win32RegistryKeys() {
  static const std::shared_ptr<IRegistryKeys> keys = std::make_shared<TWin32RegistryKeys>();
  return keys;
}

// The Windows build's default registry is Windows' own, unless a test put a store in its place.
std::shared_ptr<IRegistryKeys> DefaultRegistryKeys() {
  // The override is checked on each call, so a store installed later is used from the next call
  // on.
  if (IRegistryStore* store = DefaultRegistryStoreOverride()) return StoreRegistryKeys(*store);
  return Win32RegistryKeys();
}

}  // namespace kavex::platform::windows
