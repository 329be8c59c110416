// What tests of a partner process do to it that the process facility does not: kill it outright,
// and stop and continue it as a hung program would be.
#pragma once

namespace kavex::test {

void KillProcess(int processId);
void SuspendProcess(int processId);
void ResumeProcess(int processId);

}  // namespace kavex::test
