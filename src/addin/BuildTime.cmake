# Writes string resource 1001 with the local date and time of this build step: the module's source
# (OUT) and the library's resource text (TEXT), from one reading of the clock.
# Run by the build (cmake -DOUT=<file> -DTEXT=<file> -P BuildTime.cmake) whenever the add-in's code
# changed.
if(NOT OUT OR NOT TEXT)
  message(FATAL_ERROR "BuildTime.cmake: OUT and TEXT are required")
endif()
string(TIMESTAMP stamp "%Y-%m-%d %H:%M")
file(WRITE "${OUT}" "// String resource 1001, written by the build.
#include \"src/addin/untBuildTime.h\"

namespace kavex {

std::string BuildTimeResource() { return \"${stamp}\"; }

}  // namespace kavex
")
file(WRITE "${TEXT}" "${stamp}")
