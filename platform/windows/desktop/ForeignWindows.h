// Windows of other processes, known by their records: only while their process runs.
#pragma once

#include <optional>

#include "platform/windows/desktop/WindowRecord.h"

namespace kavex::platform::windows::desktop {

// The record of a window of another process that still runs. The records of processes that ended
// are removed as they are met.
std::optional<WindowRecord> LiveForeignRecord(HWND hwnd);
// After a message found no one at the window's endpoint: removes the record if its process ended.
void ForgetIfEnded(const WindowRecord& record);

}  // namespace kavex::platform::windows::desktop
