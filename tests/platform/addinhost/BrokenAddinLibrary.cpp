// A library that looks like a server but exports no registration entry points.
#include "platform/addinhost/ComTypes.h"

extern "C" __attribute__((visibility("default"))) kavex::platform::addinhost::HRESULT
DllCanUnloadNow() {
  return kavex::platform::addinhost::S_OK;
}
