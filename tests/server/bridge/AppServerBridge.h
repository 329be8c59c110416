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
  std::string Password;  // jdoe's
};

// Reads the folder's url and password files; raises when the server is not there.
TBridgedServer ReadBridgedServer();

// Makes the registry the facade reads the one that holds the server's shared secrets.
void UseTheBridgedSecrets(const TBridgedServer& server);

}  // namespace kavex::bridge_test
