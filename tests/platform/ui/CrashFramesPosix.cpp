/*
 * On POSIX, a report's trace must name the reporting function, demangled, with an offset, and the
 * test module.
 */
#include "CrashFrames.h"

namespace kavex::platform::ui::testing {

std::vector<std::string> ExpectedFrameTexts() {
  return {"kavex::platform::ui::ReportUnhandledError(std::__exception_ptr::exception_ptr) + 0x",
          "(kavex_platform_ui_test)"};
}

}  // namespace kavex::platform::ui::testing
