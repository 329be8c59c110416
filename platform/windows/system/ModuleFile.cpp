// Module file names through /proc/self/exe and the dynamic loader's address lookup.
#include "platform/windows/system/ModuleFile.h"

#include <dlfcn.h>
#include <link.h>

#include <sstream>

#include "platform/windows/system/SystemError.h"

namespace kavex::platform::windows {

std::filesystem::path ProgramFileName() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw SystemError("Cannot find the program's file: " + ec.message());
  return path;
}

std::filesystem::path ModuleFileName(const void* addressInModule) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr) {
    std::ostringstream text;
    text << "No loaded module holds the address " << addressInModule;
    throw SystemError(text.str());
  }
  // The program itself heads the loader's list; its recorded name is only argv[0].
  if (map->l_prev == nullptr || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
    return ProgramFileName();
  }
  return std::filesystem::absolute(info.dli_fname);
}

}  // namespace kavex::platform::windows
