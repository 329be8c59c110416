/*
 * Supplies the single frame text expected in a Windows stack trace: an unnamed frame at an offset
 * into the test executable.
 */
#include "tests/platform/ui/CrashFrames.h"

namespace kavex::platform::ui::testing {

std::vector<std::string> ExpectedFrameTexts() { return {"?? (kavex_platform_ui_test.exe + 0x"}; }

}  // namespace kavex::platform::ui::testing
