// Killing, stopping and continuing the peer with signals.
#include <signal.h>

#include "tests/support/PeerControl.h"

namespace kavex::test {

void KillProcess(int processId) { ::kill(processId, SIGKILL); }
void SuspendProcess(int processId) { ::kill(processId, SIGSTOP); }
void ResumeProcess(int processId) { ::kill(processId, SIGCONT); }

}  // namespace kavex::test
