// The bridge folder's files.
#include "tests/server/bridge/AppServerBridge.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "runtime/Utf8Path.h"

namespace kavex::bridge_test {
namespace {

// Reads in binary mode and strips a trailing '\r' by hand, so CRLF files give the same line. It
// throws if the file cannot be opened or has no first line.
std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) throw std::runtime_error("cannot read " + file.string());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The port of the folder's file holding a base URL on 127.0.0.1 with the scheme given.
int LoopbackPort(const std::filesystem::path& file, const std::string& scheme) {
  const std::string url = FirstLine(file);
  const std::string loopback = scheme + "://127.0.0.1:";
  if (url.rfind(loopback, 0) != 0) throw std::runtime_error("not a loopback base URL: " + url);
  return std::stoi(url.substr(loopback.size()));
}

}  // namespace

// Reads the folder from KAVEX_APPSERVER_BRIDGE and each field from a file inside it. It throws
// std::runtime_error if the variable is unset or empty or if any needed file cannot be read. The
// url file is read twice, once for the text and once for the port. The CA paths are only turned
// into UTF-8 text and are not opened.
TBridgedServer ReadBridgedServer() {
  const char* folder = std::getenv("KAVEX_APPSERVER_BRIDGE");
  if (folder == nullptr || *folder == '\0')
    throw std::runtime_error("KAVEX_APPSERVER_BRIDGE is not set");
  TBridgedServer server;
  server.Folder = folder;
  server.BaseURL = FirstLine(server.Folder / "url");
  server.Port = LoopbackPort(server.Folder / "url", "http");
  server.HttpsPort = LoopbackPort(server.Folder / "https-url", "https");
  server.CAFile = Utf8FromPath(server.Folder / "tls" / "ca.pem");
  server.OtherCAFile = Utf8FromPath(server.Folder / "tls" / "other-ca.pem");
  server.Password = FirstLine(server.Folder / "password");
  return server;
}

}  // namespace kavex::bridge_test
