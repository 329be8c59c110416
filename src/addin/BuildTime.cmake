# Writes the source of string resource 1001 with the local date and time of this build step.
# Run by the build (cmake -DOUT=<file> -P BuildTime.cmake) whenever the add-in's code changed.
if(NOT OUT)
  message(FATAL_ERROR "BuildTime.cmake: OUT is required")
endif()
string(TIMESTAMP stamp "%Y-%m-%d %H:%M")
file(WRITE "${OUT}" "// String resource 1001, written by the build.
#include \"src/addin/untBuildTime.h\"

namespace kavex {

std::string BuildTimeResource() { return \"${stamp}\"; }

}  // namespace kavex
")
