// The bridge folder's files.
#include "tests/server/bridge/AppServerBridge.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kavex::bridge_test {
namespace {

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) throw std::runtime_error("cannot read " + file.string());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

TBridgedServer ReadBridgedServer() {
  const char* folder = std::getenv("KAVEX_APPSERVER_BRIDGE");
  if (folder == nullptr || *folder == '\0')
    throw std::runtime_error("KAVEX_APPSERVER_BRIDGE is not set");
  TBridgedServer server;
  server.Folder = folder;
  server.BaseURL = FirstLine(server.Folder / "url");
  const std::string loopback = "http://127.0.0.1:";
  if (server.BaseURL.rfind(loopback, 0) != 0)
    throw std::runtime_error("not a loopback base URL: " + server.BaseURL);
  server.Port = std::stoi(server.BaseURL.substr(loopback.size()));
  server.Password = FirstLine(server.Folder / "password");
  return server;
}

}  // namespace kavex::bridge_test
