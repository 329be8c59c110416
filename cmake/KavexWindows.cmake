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
set(KAVEX_WINE_ENV WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=")

# Header-only libraries from Debian's /usr/include, which the Windows build cannot take whole (its
# C library headers are Linux's): a folder of links to just their headers.
set(KAVEX_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${KAVEX_HEADER_ONLY_DIR})
file(CREATE_LINK /usr/include/nlohmann ${KAVEX_HEADER_ONLY_DIR}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${KAVEX_HEADER_ONLY_DIR})
file(CREATE_LINK /usr/include/CLI ${KAVEX_HEADER_ONLY_DIR}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${KAVEX_HEADER_ONLY_DIR})

# Left out for now: Debian has no mingw build of OpenSSL, libcurl, libgsf, libuuid or SQLite.
# A source listed here (from the top folder) is dropped from its target; a dependency listed here
# is dropped from every target's list. Each goes when its Win32 implementation comes.
set(KAVEX_LEFT_OUT_SOURCES)
set(KAVEX_LEFT_OUT_DEPS)

# The folders of the Windows build, in layer order: the runtime library, the platform facilities
# that have a Win32 implementation, the add-in's libraries that need nothing more, and their tests.
# Not yet: src/itemdata (it needs the Outlook stand-in with its .msg writer on libgsf, the logging
# kit on spdlog, and src/diagnostics), the other facilities, src/ beyond shared, emailmanager and
# the server's contract (src/server itself needs src/itemdata, src/diagnostics and the UI facility),
# the other tools.
set(KAVEX_WINDOWS_FOLDERS
  runtime
  platform/windows/win32
  platform/windows/registry
  platform/windows/ini
  platform/windows/crypto
  platform/windows/files
  platform/windows/system
  platform/windows/desktop
  platform/ui
  platform/remoting
  src/shared
  src/server/contract
  src/emailmanager
  tools/kavex-email-manager
  tests/runtime
  tests/shared
  tests/platform/windows/registry
  tests/platform/windows/ini
  tests/platform/windows/system
  tests/platform/windows/crypto
  tests/platform/windows/desktop
  tests/platform/remoting
  tests/server/contract
  tests/emailmanager)

macro(kavex_add_windows_folders)
  foreach(folder IN LISTS KAVEX_WINDOWS_FOLDERS)
    add_subdirectory(${folder})
  endforeach()
endmacro()
