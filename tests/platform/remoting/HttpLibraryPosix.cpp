#include "HttpLibrary.h"

namespace kavex::remoting_test {

const int kSendsOfARepeatableCallOnADroppedConnection = 2;

}  // namespace kavex::remoting_test
