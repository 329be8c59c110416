// The stand-in Email Manager stopped by signals.
#include <signal.h>

#include "ManagerStop.h"

namespace kavex::testing {

void AskManagerToStop(int processId) { ::kill(processId, SIGTERM); }

void KillManager(int processId) { ::kill(processId, SIGKILL); }

}  // namespace kavex::testing
