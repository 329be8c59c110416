// The stand-in installer of Kavex's Worldox Integration: with /VERYSILENT it copies the server file
// into the user's application-data folder, as the real installer does.
#include <filesystem>
#include <iostream>
#include <string_view>

#include "platform/automation/KnownFolders.h"

#ifndef KAVEX_WORLDOX_SERVER_FILE
#error "KAVEX_WORLDOX_SERVER_FILE names the server file this installer carries"
#endif

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool silent = false;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "/VERYSILENT") silent = true;
  if (!silent) {
    std::cerr << "Only the silent installation is available: kavex-worldox-installer /VERYSILENT\n";
    return 2;
  }
  try {
    const fs::path folder =
        kavex::platform::automation::RoamingAppDataFolder() / "Kavex" / "KavexWorldoxIntegration";
    fs::create_directories(folder);
    // Copied beside the target, then renamed, so a reader never sees half a file.
    const fs::path target = folder / "KavexWorldoxComServer.exe";
    const fs::path partial = folder / "KavexWorldoxComServer.exe.partial";
    fs::copy_file(KAVEX_WORLDOX_SERVER_FILE, partial, fs::copy_options::overwrite_existing);
    fs::rename(partial, target);
    std::cout << "Installed " << target.string() << '\n';
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "Installation failed: " << error.what() << '\n';
    return 1;
  }
}
