// Windows of other processes, known by their records.
#include "platform/windows/desktop/ForeignWindows.h"

#include <unistd.h>

#include "platform/windows/desktop/ProcessLiveness.h"
#include "platform/windows/desktop/Session.h"

namespace kavex::platform::windows::desktop {

std::optional<WindowRecord> LiveForeignRecord(HWND hwnd) {
  if (hwnd == 0) return std::nullopt;
  Session& session = Session::Get();
  const DesktopFolder& folder = session.Folder();
  auto record = ReadRecord(folder, hwnd);
  if (!record) return std::nullopt;
  if (record->pid == ::getpid()) {
    // Ours but not among our windows: being destroyed right now, or left by an earlier process
    // that had our process id.
    if (record->processStart != session.ProcessStart()) RemoveRecord(folder, hwnd);
    return std::nullopt;
  }
  if (!IsProcessAlive(record->pid, record->processStart)) {
    RemoveRecord(folder, hwnd);
    return std::nullopt;
  }
  return record;
}

void ForgetIfEnded(const WindowRecord& record) {
  if (!IsProcessAlive(record.pid, record.processStart)) {
    RemoveRecord(Session::Get().Folder(), record.hwnd);
  }
}

}  // namespace kavex::platform::windows::desktop
