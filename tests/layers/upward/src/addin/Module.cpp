#include "src/addin/Module.h"
#include "platform/windows/Window.h"
#  include "tools/kavex-outlook/ItemText.h"
#include "tests/support/SecretScan.h"
