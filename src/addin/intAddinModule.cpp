// The module-level reference to the running add-in module.
#include "src/addin/intAddinModule.h"

namespace kavex {
namespace {

IAddinModule*& Running() {
  static IAddinModule* running = nullptr;
  return running;
}

}  // namespace

IAddinModule* RunningAddinModule() { return Running(); }
void SetRunningAddinModule(IAddinModule* aModule) { Running() = aModule; }

}  // namespace kavex
