// The file a running module (program or loaded library) was loaded from (GetModuleFileName).
#pragma once

#include <filesystem>

namespace kavex::platform::windows {

// The running program's file.
std::filesystem::path ProgramFileName();

// The file of the module that holds this address: pass the address of a function or of a static
// variable of the module. Throws SystemError when no loaded module holds it.
std::filesystem::path ModuleFileName(const void* addressInModule);

}  // namespace kavex::platform::windows
