// The Linux kavex-appserver that scripts/appserver-bridge.sh serves for a test run, as its folder
// ($KAVEX_APPSERVER_BRIDGE) describes it.
#pragma once

#include <filesystem>
#include <string>

namespace kavex::bridge_test {

struct TBridgedServer {
  std::filesystem::path Folder;
  std::string BaseURL;  // on 127.0.0.1
  int Port = 0;
  int HttpsPort = 0;     // the same firm over HTTPS, its certificate for localhost
  std::string CAFile;       // PEM of the CA that signed that certificate
  std::string OtherCAFile;  // PEM of a CA that did not
  std::string Password;     // jdoe's
};

// Reads the folder's url, https-url and password files and names its CA files; raises when the
// servers are not there.
TBridgedServer ReadBridgedServer();

// Makes the registry the facade reads the one that holds the server's shared secrets.
void UseTheBridgedSecrets(const TBridgedServer& server);

}  // namespace kavex::bridge_test
