// Library names, the search path and the trust check before the build's loader opens a file.
#include "platform/windows/system/Library.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/windows/files/TrustedPath.h"
#include "platform/windows/system/LibraryFile.h"
#include "platform/windows/system/ModuleFile.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

std::string Lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

void CheckLibraryName(std::string_view windowsName) {
  const bool hasFolder = windowsName.find_first_of("/\\") != std::string_view::npos;
  if (windowsName.empty() || hasFolder || windowsName.find('\0') != std::string_view::npos ||
      windowsName == "." || windowsName == "..") {
    throw LibraryLoadError("Not a library name: \"" + std::string(windowsName) + "\"");
  }
}

std::string BaseName(std::string_view windowsName) {
  constexpr std::string_view kDll = ".dll";
  if (windowsName.size() > kDll.size() &&
      Lower(windowsName.substr(windowsName.size() - kDll.size())) == kDll) {
    windowsName.remove_suffix(kDll.size());
  }
  return std::string(windowsName);
}

// The entry of folder whose name equals wanted without case; an exact match wins, else the
// smallest name, so the choice never depends on directory order.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  const std::string& wanted) {
  const std::string wantedLower = Lower(wanted);
  std::optional<std::string> best;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = Utf8FromPath(it->path().filename());
    if (Lower(name) != wantedLower) continue;
    std::error_code fileEc;
    if (!std::filesystem::is_regular_file(it->path(), fileEc)) continue;
    if (name == wanted) return it->path();
    if (!best || name < *best) best = name;
  }
  if (best) return folder / PathFromUtf8(*best);
  return std::nullopt;
}

std::string Describe(const std::vector<std::filesystem::path>& searchPath) {
  std::string text;
  for (const auto& folder : searchPath) {
    if (!text.empty()) text += ":";
    text += Utf8FromPath(folder);
  }
  return text.empty() ? "(no folders)" : text;
}

}  // namespace

std::vector<std::filesystem::path> DefaultLibrarySearchPath() {
  std::vector<std::filesystem::path> folders;
  if (const char* path = std::getenv("KAVEX_LIBRARY_PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const auto separator = rest.find(kLibraryPathSeparator);
      const std::string_view entry = rest.substr(0, separator);
      // An empty entry would mean the current folder: never search it implicitly.
      if (!entry.empty()) folders.push_back(PathFromUtf8(entry));
      if (separator == std::string_view::npos) break;
      rest.remove_prefix(separator + 1);
    }
  }
  try {
    folders.push_back(ProgramFileName().parent_path());
  } catch (const SystemError&) {
  }
  return folders;
}

std::optional<std::filesystem::path> FindLibraryFile(
    std::string_view windowsName, const std::vector<std::filesystem::path>& searchPath) {
  CheckLibraryName(windowsName);
  const std::string base = BaseName(windowsName);
  for (const auto& folder : searchPath) {
    // A relative entry would depend on the current folder, which anyone may have chosen.
    if (!folder.is_absolute()) continue;
    for (const std::string& candidate : LibraryFileCandidates(base)) {
      if (auto found = FindInFolder(folder, candidate)) return std::filesystem::absolute(*found);
    }
  }
  return std::nullopt;
}

DynamicLibraryLoader::DynamicLibraryLoader(std::vector<std::filesystem::path> searchPath)
    : FSearchPath(std::move(searchPath)) {}

std::unique_ptr<ILibrary> DynamicLibraryLoader::LoadLibrary(std::string_view windowsName) {
  const auto searchPath = FSearchPath ? *FSearchPath : DefaultLibrarySearchPath();
  const auto file = FindLibraryFile(windowsName, searchPath);
  if (!file) {
    throw LibraryLoadError("Cannot load library " + std::string(windowsName) + ": not found in " +
                           Describe(searchPath));
  }
  return LoadFile(*file);
}

std::unique_ptr<ILibrary> DynamicLibraryLoader::LoadFile(const std::filesystem::path& file) {
  // An absolute path only, so dlopen never runs its own search nor depends on the current folder;
  // and only code nobody but the user or root can have put or changed there.
  if (!file.is_absolute()) {
    throw LibraryLoadError("Cannot load library " + file.string() + ": not an absolute path");
  }
  try {
    CheckTrustedPath(file, TTrustedOwners::UserOrRoot);
  } catch (const EUntrustedPathError& error) {
    throw LibraryLoadError("Cannot load library " + file.string() + ": " + error.what());
  }
  return OpenLibraryFile(file);
}

}  // namespace kavex::platform::windows
