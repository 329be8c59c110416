# The Windows build (cmake/toolchain-mingw64.cmake, build folder build-win, scripts/test-windows.sh):
# its dependencies, what it builds, and what it leaves out for now. Its programs run under Wine.
set(KAVEX_WINDOWS ON)

find_package(Threads REQUIRED)

# GoogleTest built from Debian's sources; it names its targets as find_package(GTest) does on Linux
# (GTest::gtest_main, GTest::gmock).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Wine runs the test programs in a prefix of the build's own, headless, without asking to install
# Mono or Gecko.
set(KAVEX_WINE_RUN ${CMAKE_CROSSCOMPILING_EMULATOR})
# The Linux build's kavex-appserver, which the facade's tests reach on loopback from under Wine
# (scripts/test-windows.sh passes it); without it those tests are left out.
set(KAVEX_LINUX_APPSERVER "" CACHE FILEPATH "the Linux build's kavex-appserver")
# Wine shows the Linux file system as drive Z:. A build file a test hands on as a file name (a
# library to load, a server to register) is written with it, as a Windows program needs a drive.
set(KAVEX_BUILD_DRIVE "Z:")
set(KAVEX_WINE_ENV WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=")

# nlohmann-json, spdlog, fmt and CLI11 header-only from Debian's own headers (Debian's spdlog is made
# for an external fmt, so fmt comes header-only too). Their folders are linked into a folder of the
# build's, so no other Linux header (its C library's are Linux's) reaches the Windows build. spdlog
# takes wide file names, so a log file's path reaches CreateFileW as it is.
set(KAVEX_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${KAVEX_HEADER_ONLY_DIR})
foreach(folder nlohmann spdlog fmt CLI)
  if(NOT EXISTS ${KAVEX_HEADER_ONLY_DIR}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${KAVEX_HEADER_ONLY_DIR}/${folder} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${KAVEX_HEADER_ONLY_DIR})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${KAVEX_HEADER_ONLY_DIR})
add_library(spdlog::spdlog INTERFACE IMPORTED)
target_include_directories(spdlog::spdlog SYSTEM INTERFACE ${KAVEX_HEADER_ONLY_DIR})
target_compile_definitions(spdlog::spdlog INTERFACE FMT_HEADER_ONLY SPDLOG_WCHAR_FILENAMES)

# Left out for now: Debian has no mingw build of OpenSSL, libcurl, libgsf, libuuid or SQLite.
# A source listed here (from the top folder) is dropped from its target; a dependency listed here
# is dropped from every target's list. Each goes when its Win32 implementation comes.
set(KAVEX_LEFT_OUT_SOURCES)
set(KAVEX_LEFT_OUT_DEPS)

# The folders of the Windows build, in layer order: the runtime library, the platform facilities
# that have a Win32 implementation, the add-in's libraries that need nothing more, and their tests.
# The facade's tests against kavex-appserver run on the Linux program (tests/server/bridge).
# Not yet: the other facilities, the rest of src/, the other tools.
set(KAVEX_WINDOWS_FOLDERS
  runtime
  platform/windows/win32
  platform/windows/registry
  platform/windows/ini
  platform/windows/crypto
  platform/windows/files
  platform/windows/system
  platform/windows/desktop
  platform/windows/shell
  platform/ui
  platform/remoting
  platform/outlook
  platform/logkit
  platform/automation
  platform/addinhost
  src/shared
  src/diagnostics
  src/itemdata
  src/server
  src/emailmanager
  src/worldox
  src/addin
  tools/message-loop
  tools/kavex-email-manager
  tools/kavex-outlook
  tools/wdapi32
  tools/worldox-com
  tools/worldox-installer
  tools/kavex-tracer
  tests/support
  tests/runtime
  tests/shared
  tests/diagnostics
  tests/itemdata
  tests/addin
  tests/platform/windows/registry
  tests/platform/windows/ini
  tests/platform/windows/system
  tests/platform/windows/crypto
  tests/platform/windows/desktop
  tests/platform/windows/shell
  tests/platform/remoting
  tests/platform/automation
  tests/platform/addinhost
  tests/platform/ui
  tests/platform/outlook
  tests/platform/logkit
  tests/server/bridge
  tests/server/contract
  tests/server/support
  tests/emailmanager
  tests/worldox)

macro(kavex_add_windows_folders)
  foreach(folder IN LISTS KAVEX_WINDOWS_FOLDERS)
    add_subdirectory(${folder})
  endforeach()
endmacro()
