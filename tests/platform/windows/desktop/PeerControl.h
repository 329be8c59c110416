// What the two-process tests do to the peer that the process facility does not: kill it outright,
// and stop and continue it as a hung program would be.
#pragma once

namespace kavex::platform::windows::testing {

void KillProcess(int processId);
void SuspendProcess(int processId);
void ResumeProcess(int processId);

}  // namespace kavex::platform::windows::testing
