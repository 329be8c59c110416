#include "platform/windows/Window.h"
#include "runtime/Exceptions.h"
#include "src/shared/SharedTypes.h"
