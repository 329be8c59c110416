// The small file by which a window is announced on the desktop: its owner process and thread, the
// owner's message endpoint, its class and its title.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/desktop/DesktopFolder.h"
#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows::desktop {

struct WindowRecord {
  HWND hwnd = 0;
  pid_t pid = 0;
  std::uint64_t processStart = 0;
  DWORD threadId = 0;
  std::string endpoint;  // the owner process's socket name in the desktop folder
  std::string className;
  std::string title;
};

std::string RecordFileName(HWND hwnd);
std::optional<HWND> HandleFromRecordFileName(std::string_view name);
inline constexpr std::string_view kRecordPrefix = "w";

std::string FormatRecord(const WindowRecord& record);
// Empty when the text is not a well-formed record.
std::optional<WindowRecord> ParseRecord(std::string_view text);

// Endpoint names are made by the desktop itself; a record naming anything else is not trusted.
bool IsEndpointName(std::string_view name);

void WriteRecord(const DesktopFolder& folder, const WindowRecord& record);
// Empty when there is no record for the handle or it is not a well-formed one.
std::optional<WindowRecord> ReadRecord(const DesktopFolder& folder, HWND hwnd);
void RemoveRecord(const DesktopFolder& folder, HWND hwnd);
std::vector<HWND> RecordedHandles(const DesktopFolder& folder);

}  // namespace kavex::platform::windows::desktop
