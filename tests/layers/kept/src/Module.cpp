#include "src/Module.h"
#include "platform/Window.h"
#include "runtime/DateTime.h"
#include <tools.h>
