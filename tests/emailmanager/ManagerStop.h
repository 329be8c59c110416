// Ending the stand-in Email Manager from a test: asked to stop as its system asks a program (on
// Linux SIGTERM, on Windows its window closed), or killed outright.
#pragma once

namespace kavex::testing {

void AskManagerToStop(int processId);
void KillManager(int processId);

}  // namespace kavex::testing
