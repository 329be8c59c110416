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

# nlohmann-json, spdlog and fmt header-only from Debian's own headers (Debian's spdlog is made for
# an external fmt, so fmt comes header-only too). Their folders are linked into a folder of the
# build's, so no other Linux header reaches the Windows build. spdlog takes wide file names, so a
# log file's path reaches CreateFileW as it is.
set(KAVEX_HEADER_ONLY_INCLUDE ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${KAVEX_HEADER_ONLY_INCLUDE})
foreach(folder nlohmann spdlog fmt)
  if(NOT EXISTS ${KAVEX_HEADER_ONLY_INCLUDE}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${KAVEX_HEADER_ONLY_INCLUDE}/${folder} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${KAVEX_HEADER_ONLY_INCLUDE})
add_library(spdlog::spdlog INTERFACE IMPORTED)
set_target_properties(spdlog::spdlog PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${KAVEX_HEADER_ONLY_INCLUDE}
  INTERFACE_COMPILE_DEFINITIONS "FMT_HEADER_ONLY;SPDLOG_WCHAR_FILENAMES")

# Left out for now: Debian has no mingw build of OpenSSL, libcurl, libgsf, libuuid or SQLite.
# A source listed here (from the top folder) is dropped from its target; a dependency listed here
# is dropped from every target's list. Each goes when its Win32 implementation comes.
set(KAVEX_LEFT_OUT_SOURCES)
set(KAVEX_LEFT_OUT_DEPS)

# The folders of the Windows build, in layer order: the runtime library, the platform facilities
# that have a Win32 implementation, the add-in's libraries that need nothing more, and their tests.
# Not yet: src/itemdata (it needs src/diagnostics with the desktop facility), the other
# facilities, src/ beyond shared, tools/.
set(KAVEX_WINDOWS_FOLDERS
  runtime
  platform/windows/win32
  platform/windows/registry
  platform/windows/ini
  platform/windows/crypto
  platform/windows/files
  platform/windows/system
  platform/outlook
  platform/logkit
  src/shared
  tests/support
  tests/runtime
  tests/shared
  tests/platform/windows/registry
  tests/platform/windows/ini
  tests/platform/windows/system
  tests/platform/windows/crypto
  tests/platform/outlook
  tests/platform/logkit)

macro(kavex_add_windows_folders)
  foreach(folder IN LISTS KAVEX_WINDOWS_FOLDERS)
    add_subdirectory(${folder})
  endforeach()
endmacro()
