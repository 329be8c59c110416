#include "platform/Window.h"
#include "runtime/Exceptions.h"
// #include "src/shared/SharedTypes.h" only in a comment after the code
