# One way to declare every library, program, test, benchmark and fuzz target of the project.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/KavexResources.cmake)

set(KAVEX_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KAVEX_WARNINGS -Wshadow=local)
  # GCC 12's optimiser reports a bogus overlap inside libstdc++'s char_traits.h for
  # "literal" + std::string&& (GCC bug 105651). A warning of the optimiser cannot be silenced for
  # one header, so it is silenced for the compilers that have the bug, in the optimised builds where
  # it appears.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND KAVEX_WARNINGS $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
endif()
if(KAVEX_WERROR)
  list(APPEND KAVEX_WARNINGS -Werror)
endif()

set(KAVEX_SANITIZER_FLAGS "")
if(KAVEX_FUZZ)
  # Every library of a fuzz build carries coverage so libFuzzer can steer into it; undefined behaviour
  # aborts so libFuzzer keeps the input as a finding instead of printing a warning and going on.
  set(KAVEX_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
elseif(KAVEX_SANITIZE)
  set(KAVEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

# A test carries its own sanitizer settings, so a plain `ctest` behaves as test.sh does: leaks inside the
# system libraries the stand-ins load are suppressed, every other leak and undefined behaviour fails
# (scripts/sanitizer-env.sh says why each setting is there).
set(KAVEX_SANITIZER_ENV "")
if(KAVEX_FUZZ OR KAVEX_SANITIZE)
  set(KAVEX_SANITIZER_ENV
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
endif()

# Adds every immediate subfolder that holds a CMakeLists.txt, so a new folder needs no edit here.
# A folder named win32 holds Win32 code and is built only in the Windows build.
macro(kavex_add_subdirectories)
  file(GLOB _kavex_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _kavex_children)
  foreach(_kavex_child IN LISTS _kavex_children)
    if(_kavex_child STREQUAL "win32" AND NOT KAVEX_WINDOWS)
      continue()
    endif()
    # The widget toolkit's halves (folders named qt) are not in the Windows build yet.
    if(_kavex_child STREQUAL "qt" AND KAVEX_WINDOWS)
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_kavex_child}/CMakeLists.txt)
      add_subdirectory(${_kavex_child})
    endif()
  endforeach()
endmacro()

function(_kavex_reject_unparsed fn)
  if(ARGN)
    message(FATAL_ERROR "${fn}: unknown arguments: ${ARGN}")
  endif()
endfunction()

# The sources and private dependencies of a target in this build: the common ones plus those of
# the build's system (POSIX_SOURCES/POSIX_DEPS on Linux, WIN32_SOURCES/WIN32_DEPS in the Windows
# build), less what the Windows build leaves out (KAVEX_LEFT_OUT_SOURCES, KAVEX_LEFT_OUT_DEPS in
# cmake/KavexWindows.cmake). Sets <prefix>_BUILD_SOURCES and <prefix>_BUILD_DEPS.
macro(_kavex_build_parts prefix)
  if(KAVEX_WINDOWS)
    set(${prefix}_BUILD_SOURCES ${${prefix}_SOURCES} ${${prefix}_WIN32_SOURCES})
    set(${prefix}_BUILD_DEPS ${${prefix}_WIN32_DEPS})
  else()
    set(${prefix}_BUILD_SOURCES ${${prefix}_SOURCES} ${${prefix}_POSIX_SOURCES})
    set(${prefix}_BUILD_DEPS ${${prefix}_POSIX_DEPS})
  endif()
  foreach(_kavex_left_out IN LISTS KAVEX_LEFT_OUT_SOURCES)
    foreach(_kavex_source IN LISTS ${prefix}_BUILD_SOURCES)
      get_filename_component(_kavex_absolute ${_kavex_source} ABSOLUTE)
      if(_kavex_absolute STREQUAL "${PROJECT_SOURCE_DIR}/${_kavex_left_out}")
        list(REMOVE_ITEM ${prefix}_BUILD_SOURCES ${_kavex_source})
      endif()
    endforeach()
  endforeach()
  foreach(_kavex_list DEPS PRIVATE_DEPS BUILD_DEPS)
    if(KAVEX_LEFT_OUT_DEPS AND ${prefix}_${_kavex_list})
      list(REMOVE_ITEM ${prefix}_${_kavex_list} ${KAVEX_LEFT_OUT_DEPS})
    endif()
  endforeach()
endmacro()

function(_kavex_common target)
  target_compile_options(${target} PRIVATE ${KAVEX_WARNINGS} ${KAVEX_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${KAVEX_SANITIZER_FLAGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# kavex_add_library(<name> [SHARED] SOURCES ... [POSIX_SOURCES ...] [WIN32_SOURCES ...] [DEPS ...]
#                   [PRIVATE_DEPS ...] [POSIX_DEPS ...] [WIN32_DEPS ...] [QT])
# DEPS are public (users of the library see them), PRIVATE_DEPS stay inside. QT turns on moc/uic.
# POSIX_* and WIN32_* are the sources and private dependencies of one build only (see
# _kavex_build_parts): a facility's second implementation is chosen here, never by #ifdef.
function(kavex_add_library name)
  cmake_parse_arguments(A "SHARED;QT" ""
    "SOURCES;POSIX_SOURCES;WIN32_SOURCES;DEPS;PRIVATE_DEPS;POSIX_DEPS;WIN32_DEPS" ${ARGN})
  _kavex_reject_unparsed(kavex_add_library ${A_UNPARSED_ARGUMENTS})
  _kavex_build_parts(A)
  if(A_SHARED)
    add_library(${name} SHARED ${A_BUILD_SOURCES})
    # A Windows library goes by its own name ("WDAPI32.dll"), without the "lib" of mingw's habit.
    if(KAVEX_WINDOWS)
      set_target_properties(${name} PROPERTIES PREFIX "")
    endif()
  else()
    add_library(${name} STATIC ${A_BUILD_SOURCES})
  endif()
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  endif()
  _kavex_common(${name})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS} ${A_BUILD_DEPS})
  # Building any library checks the include rule first.
  add_dependencies(${name} kavex_layers)
endfunction()

# kavex_add_program(<name> SOURCES ... [POSIX_SOURCES ...] [WIN32_SOURCES ...] [DEPS ...] [QT] [POSIX_ONLY])
# POSIX_ONLY: a program the Windows build does not have (yet).
function(kavex_add_program name)
  cmake_parse_arguments(A "QT;POSIX_ONLY" "" "SOURCES;POSIX_SOURCES;WIN32_SOURCES;DEPS" ${ARGN})
  _kavex_reject_unparsed(kavex_add_program ${A_UNPARSED_ARGUMENTS})
  if(A_POSIX_ONLY AND KAVEX_WINDOWS)
    return()
  endif()
  _kavex_build_parts(A)
  add_executable(${name} ${A_BUILD_SOURCES})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  endif()
  _kavex_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# kavex_add_test(<name> SOURCES ... [POSIX_SOURCES ...] [WIN32_SOURCES ...] [DEPS ...]
#                [POSIX_DEPS ...] [WIN32_DEPS ...] [QT] [QTTEST] [LABELS ...] [TIMEOUT s])
# A GoogleTest program (or, with QTTEST, a Qt Test program) registered with CTest. Every test runs with
# its own registry, desktop and temp folders under the build tree, so tests never see each other or the
# user's own settings. In the Windows build the program runs under Wine (KAVEX_WINE_RUN).
function(kavex_add_test name)
  cmake_parse_arguments(A "QT;QTTEST" "TIMEOUT"
    "SOURCES;POSIX_SOURCES;WIN32_SOURCES;DEPS;POSIX_DEPS;WIN32_DEPS;LABELS" ${ARGN})
  _kavex_reject_unparsed(kavex_add_test ${A_UNPARSED_ARGUMENTS})
  _kavex_build_parts(A)
  add_executable(${name} ${A_BUILD_SOURCES})
  if(A_QT OR A_QTTEST)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  endif()
  _kavex_common(${name})
  if(A_QTTEST)
    target_link_libraries(${name} PRIVATE ${A_DEPS} ${A_BUILD_DEPS} Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} ${A_BUILD_DEPS} GTest::gmock GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(sandbox ${CMAKE_CURRENT_BINARY_DIR}/sandbox/${name})
  # Windows programs find their temp folder in TEMP and TMP, which Wine hands over as they are;
  # Wine itself runs in the build's own prefix (KAVEX_WINE_ENV).
  set(windows_env "")
  if(KAVEX_WINDOWS)
    set(windows_env TEMP=${sandbox}/tmp TMP=${sandbox}/tmp ${KAVEX_WINE_ENV})
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E env
    KAVEX_REGISTRY_DIR=${sandbox}/registry KAVEX_DESKTOP_DIR=${sandbox}/desktop TMPDIR=${sandbox}/tmp
    ${windows_env}
    XDG_DATA_HOME=${sandbox}/data XDG_CONFIG_HOME=${sandbox}/config QT_QPA_PLATFORM=offscreen
    KAVEX_TOOLS_DIR=${PROJECT_BINARY_DIR}/tools KAVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    ${KAVEX_SANITIZER_ENV} ${KAVEX_WINE_RUN} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}"
    FIXTURES_REQUIRED "kavex_sandbox_${name}")
  add_test(NAME ${name}_sandbox COMMAND ${CMAKE_COMMAND} -DSANDBOX=${sandbox}
    -P ${PROJECT_SOURCE_DIR}/cmake/KavexSandbox.cmake)
  set_tests_properties(${name}_sandbox PROPERTIES FIXTURES_SETUP "kavex_sandbox_${name}")
endfunction()

# kavex_add_bench(<name> SOURCES ... [DEPS ...])
function(kavex_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  _kavex_reject_unparsed(kavex_add_bench ${A_UNPARSED_ARGUMENTS})
  add_executable(${name} ${A_SOURCES})
  _kavex_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark_main)
endfunction()

# kavex_add_fuzz(<name> SOURCES ... [DEPS ...] CORPUS <dir>)
# With KAVEX_FUZZ: a libFuzzer program. Otherwise: the same entry point driven by a replay main over
# every file of the seed corpus, registered as a test.
function(kavex_add_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  _kavex_reject_unparsed(kavex_add_fuzz ${A_UNPARSED_ARGUMENTS})
  if(NOT A_CORPUS)
    message(FATAL_ERROR "kavex_add_fuzz(${name}): CORPUS is required")
  endif()
  get_filename_component(corpus ${A_CORPUS} ABSOLUTE)
  if(KAVEX_FUZZ)
    add_executable(${name} ${A_SOURCES})
    _kavex_common(${name})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    # scripts/fuzz-campaign.sh finds every target, its program and its corpus in this list.
    set_property(GLOBAL APPEND PROPERTY KAVEX_FUZZ_TARGETS "${name}\t$<TARGET_FILE:${name}>\t${corpus}")
  else()
    add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    _kavex_common(${name})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    add_test(NAME ${name}_replay COMMAND ${name} ${corpus})
    set_tests_properties(${name}_replay PROPERTIES TIMEOUT 300 LABELS fuzz)
  endif()
endfunction()
