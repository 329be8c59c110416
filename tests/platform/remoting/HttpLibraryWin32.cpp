#include "HttpLibrary.h"

namespace kavex::remoting_test {

const int kSendsOfARepeatableCallOnADroppedConnection = 1;

}  // namespace kavex::remoting_test
