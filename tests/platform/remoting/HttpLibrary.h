// What the system's HTTP library does by itself, where libcurl and WinHTTP differ.
#pragma once

namespace kavex::remoting_test {

// How often a call that may be repeated reaches a server that reads it on a kept-alive connection
// and closes that connection unanswered: libcurl sends it once more on a new connection, Wine's
// WinHTTP does not.
extern const int kSendsOfARepeatableCallOnADroppedConnection;

}  // namespace kavex::remoting_test
