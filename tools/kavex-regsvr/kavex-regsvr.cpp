// kavex-regsvr [/u] [/s] LIBRARY: registers or unregisters an in-process COM server, as regsvr32
// does.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/addinhost/ComExports.h"
#include "platform/windows/system/Library.h"

namespace {

namespace addinhost = kavex::platform::addinhost;
namespace windows = kavex::platform::windows;

// regsvr32's exit codes.
enum ExitCode { kOk = 0, kFailArgs = 1, kFailLoad = 3, kFailEntry = 4, kFailReg = 5 };

// Printed with any argument error and exit code 1, even with /s, because options are not known
// yet.
constexpr const char* kUsage =
    "Usage: kavex-regsvr [/u] [/s] LIBRARY\n"
    "  /u  unregister the server\n"
    "  /s  silent; display no messages\n";

// Library is the single non-switch argument, kept as typed and made absolute only when loaded.
struct Options {
  bool Unregister = false;
  bool Silent = false;
  std::string Library;
};

// Options are "/x" or "-x" in any case; a longer word (a path such as "/tmp/lib.so") is the
// library.
std::optional<Options> ParseArguments(int argc, char** argv, std::string& error) {
  Options options;
  bool haveLibrary = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Exactly two characters starting with "/" or "-" make a switch; a lone "/" or a longer "/..."
    // argument is taken as the library.
    if (arg.size() == 2 && (arg[0] == '/' || arg[0] == '-')) {
      switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
        case 'u':
          options.Unregister = true;
          continue;
        case 's':
          options.Silent = true;
          continue;
        default:
          error = "Unrecognized flag: " + std::string(arg);
          return std::nullopt;
      }
    }
    // Flags may repeat and may come before or after the library, but a second non-switch argument
    // is an error.
    if (haveLibrary) {
      error = "Only one library can be named.";
      return std::nullopt;
    }
    options.Library = arg;
    haveLibrary = true;
  }
  if (!haveLibrary) {
    error = "No library was named.";
    return std::nullopt;
  }
  return options;
}

// Eight lower-case hex digits of the result's bits: 5 gives "0x00000005"; text holds those ten
// characters and the terminator.
std::string HexCode(addinhost::HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = ParseArguments(argc, argv, error);
  if (!options) {
    std::cout << error << "\n\n" << kUsage;
    return kFailArgs;
  }
  const bool silent = options->Silent;
  // With /s every message below is suppressed, but the exit code still tells load failure 3,
  // missing entry 4 and failed call 5 apart.
  auto say = [silent](const std::string& text) {
    if (!silent) std::cout << text << std::endl;
  };
  const std::string library = options->Library;
  // /u picks the unregister export; both exports are called through the same function type.
  const char* entryName =
      options->Unregister ? addinhost::kDllUnregisterServer : addinhost::kDllRegisterServer;

  std::unique_ptr<windows::ILibrary> module;
  try {
    // Loaded by its full path, so the server registers the file where it really is.
    module = windows::DynamicLibraryLoader::LoadFile(std::filesystem::absolute(library));
  } catch (const std::exception& loadError) {
    say("The module \"" + library + "\" failed to load.\n\n" +
        "Make sure the binary is stored at the specified path or debug it to check for problems "
        "with the binary or dependent libraries.\n\n" +
        loadError.what());
    return kFailLoad;
  }

  // Looked up by name; a null result means the library has no such export.
  const auto entry = module->GetProc<addinhost::TDllRegisterServer>(entryName);
  if (entry == nullptr) {
    say("The module \"" + library + "\" was loaded but the entry-point " + entryName +
        " was not found.\n\nMake sure that \"" + library +
        "\" is a valid DLL or OCX file and then try again.");
    return kFailEntry;
  }
  // The export takes no arguments; only its HRESULT, checked with Succeeded, decides the outcome.
  const addinhost::HRESULT hr = entry();
  if (!addinhost::Succeeded(hr)) {
    say("The module \"" + library + "\" was loaded but the call to " + entryName +
        " failed with error code " + HexCode(hr) + ".");
    return kFailReg;
  }
  say(std::string(entryName) + " in " + library + " succeeded.");
  return kOk;
}
